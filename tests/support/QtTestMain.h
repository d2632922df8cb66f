#pragma once

#include "QtTestCase.h"

#include <QApplication>

// Like QTEST_MAIN for classes derived from QtTestCase, with a temporary HOME and the
// offscreen platform set before the application object exists.
#define BRIVANO_QTEST_MAIN(TestClass)                                                                        \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QtTestMain::run<QApplication, TestClass>(argc, argv);                                         \
    }
