/*
 * Checks that RunAtEventBoundary catches what a slot throws, shows it as an error box and lets the
 * event loop go on. An exception's own text is shown, and anything else gets a generic message.
 */
#include "common/dialogs/EventBoundary.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

TEST(EventBoundary, AnErrorFromASlotIsShownAndTheLoopGoesOn)
{
    ScriptedDialogs dialogs;
    int ranAfter = 0;
    QTimer::singleShot(0, [] { RunAtEventBoundary([] { throw std::runtime_error("database is locked"); }); });
    QTimer::singleShot(0, [] { RunAtEventBoundary([] { throw 42; }); });
    // Returns true when nothing was thrown, so reaching 1 proves the loop still runs after both
    // errors.
    QTimer::singleShot(0, [&] { ranAfter = RunAtEventBoundary([] {}) ? 1 : -1; });
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();

    EXPECT_EQ(ranAfter, 1);
    ASSERT_EQ(dialogs.calls().size(), 2);
    EXPECT_EQ(dialogs.calls()[0].kind, Dialogs::Kind::Error);
    EXPECT_EQ(dialogs.calls()[0].text, QStringLiteral("database is locked"));
    EXPECT_EQ(dialogs.calls()[1].text, QStringLiteral("发生未知错误。"));
}
