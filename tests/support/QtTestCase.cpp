#include "QtTestCase.h"

#include <QRegularExpression>

bool QtTestCase::keepsWarningsFatal(const QObject& testObject)
{
    const int inherited = staticMetaObject.indexOfMethod("init()");
    if (testObject.metaObject()->indexOfMethod("init()") == inherited)
        return true;
    std::fprintf(stderr,
                 "%s declares its own init(), which would let warnings pass: override "
                 "initTestFunction() instead\n",
                 testObject.metaObject()->className());
    return false;
}

void QtTestCase::init()
{
    // Every message but one matches; those the test ignored on purpose never get this far.
    // The offscreen platform the tests run on logs this notice whenever a window with a
    // fixed size is shown (every message box): it is the test platform speaking, not the
    // code under test, and real window systems take the hint.
    static const QRegularExpression unexpected(
        QStringLiteral(R"(\A(?!This plugin does not support propagateSizeHints\(\)\z))"));
    QTest::failOnWarning(unexpected);
    initTestFunction();
}
