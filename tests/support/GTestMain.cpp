#include "TestHome.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// Every GoogleTest executable runs inside a QCoreApplication with a temporary HOME, so
// code under test may use Qt's event loop and never sees the real user folders.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TestHome home;
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
