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
    // Every message matches; those the test ignored on purpose never get this far.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    initTestFunction();
}
