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
    // Every message but the offscreen platform's own matches; those the test ignored on
    // purpose never get this far. The offscreen platform the tests run on says "This plugin
    // does not support ..." whenever a window is raised, grabs the keyboard or has a fixed
    // size: that is the test platform speaking, not the code under test, and real window
    // systems do all three.
    static const QRegularExpression unexpected(QStringLiteral(
        R"(\A(?!This plugin does not support (raise|grabbing the keyboard|propagateSizeHints)\(?\)?\z))"));
    QTest::failOnWarning(unexpected);
    initTestFunction();
}
