#pragma once

#include "TestHome.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <cstdio>
#include <type_traits>

// The base of every Qt Test class: a Qt warning that the test function did not announce
// with QTest::ignoreMessage fails it. Qt Test forgets its fail-on-warning patterns after
// each test function, so this class sets them again from init(); a test class needing its
// own set-up per function overrides initTestFunction() rather than declaring init(), which
// would hide this one (the mains refuse such a class). Qt 6.4 applies these patterns to
// warnings only: a critical message is logged but does not fail the function (the
// GoogleTest main fails both).
class QtTestCase : public QObject
{
    Q_OBJECT

public:
    // False, with the reason on stderr, when the test class declares its own init().
    static bool keepsWarningsFatal(const QObject& testObject);

protected:
    virtual void initTestFunction() {}

private slots:
    void init();
};

namespace QtTestMain {

template <class App, class TestClass> int run(int argc, char** argv)
{
    static_assert(std::is_base_of_v<QtTestCase, TestClass>, "Qt Test classes derive from QtTestCase");
    TestHome home;
    App app(argc, argv);
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
    TestClass tc;
    if (!QtTestCase::keepsWarningsFatal(tc))
        return 1;
    return QTest::qExec(&tc, argc, argv);
}

} // namespace QtTestMain

// Like QTEST_APPLESS_MAIN for tests of plain functions: a QCoreApplication, no widgets on
// the link line, a temporary HOME.
#define BRIVANO_QTEST_CORE_MAIN(TestClass)                                                                   \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QtTestMain::run<QCoreApplication, TestClass>(argc, argv);                                     \
    }
