#include "ExpectQtWarning.h"
#include "TestHome.h"

#include <QCoreApplication>
#include <atomic>
#include <cstdio>
#include <gtest/gtest.h>

namespace {
QtMessageHandler g_printMessage = nullptr;
std::atomic<bool> g_warnedOutsideATest{false};

// A Qt warning or critical message nobody declared is a fault of the code under test:
// it fails the running case (or the whole run when no case is running), and is still
// printed so the log shows where it came from.
void failOnUnexpectedWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if ((type == QtWarningMsg || type == QtCriticalMsg) && !ExpectQtWarning::absorb(message)) {
        if (::testing::UnitTest::GetInstance()->current_test_info() != nullptr)
            ADD_FAILURE() << "unexpected Qt warning: " << message.toStdString();
        else
            g_warnedOutsideATest = true;
    }
    if (g_printMessage != nullptr)
        g_printMessage(type, context, message);
}
} // namespace

// Every GoogleTest executable runs inside a QCoreApplication with a temporary HOME, so
// code under test may use Qt's event loop and never sees the real user folders.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_printMessage = qInstallMessageHandler(failOnUnexpectedWarning);
    int result = 0;
    {
        TestHome home;
        QCoreApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    if (g_warnedOutsideATest) {
        std::fprintf(stderr, "FAILED: an unexpected Qt warning arrived outside any test case\n");
        return 1;
    }
    return result;
}
