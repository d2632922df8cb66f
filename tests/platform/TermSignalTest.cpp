/*
 * Checks that TermSignal turns SIGTERM and SIGUSR1 into its terminateRequested Qt signal, that a
 * second watcher in the same process does not install, and that the default disposition returns
 * once the watcher leaves scope.
 */
#include "platform/TermSignal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <csignal>
#include <gtest/gtest.h>

TEST(TermSignal, TurnsTheSignalsIntoAQtSignalAndRestoresTheDefault)
{
    {
        TermSignal term({SIGTERM, SIGUSR1});
        ASSERT_TRUE(term.installed());
        TermSignal second;
        EXPECT_FALSE(second.installed()); // one watcher per process
        int raised = 0;
        QObject::connect(&term, &TermSignal::terminateRequested, [&raised] { ++raised; });
        EXPECT_FALSE(term.requested());
        ::raise(SIGUSR1);
        ::raise(SIGTERM); // would end the test process without the handler
        QElapsedTimer timer;
        timer.start();
        // The Qt signal arrives through the event loop, so the loop is pumped here, bounded to
        // five seconds.
        while (raised == 0 && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        EXPECT_GE(raised, 1);
        EXPECT_TRUE(term.requested());
    }
    struct sigaction now = {};
    ::sigaction(SIGUSR1, nullptr, &now);
    // Read after the watcher's scope has ended, so this checks what its destructor left behind.
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}
