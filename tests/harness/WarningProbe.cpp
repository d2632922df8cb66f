#include "QtTestCase.h"

// Run by QtWarningsTest, one function at a time; its failures are the expected outcome.
class WarningProbe : public QtTestCase
{
    Q_OBJECT

private:
    void initTestFunction() override { m_setUp = true; }
    bool m_setUp = false;

private slots:
    void warns() { qWarning("unannounced"); }
    void warnsInASecondFunction() { qWarning("unannounced again"); }
    void ignoresTheWarningItExpects()
    {
        QTest::ignoreMessage(QtWarningMsg, "announced");
        qWarning("announced");
    }
    void ownSetUpStillRuns() { QVERIFY(m_setUp); }
    void offscreenSizeHintNotice() { qWarning("This plugin does not support propagateSizeHints()"); }
    void warnsLikeTheNotice() { qWarning("This plugin does not support propagateSizeHints() here"); }
};

// A class that declares init() itself would silently lose the check; the main refuses it.
class HidingProbe : public QtTestCase
{
    Q_OBJECT

private slots:
    void init() {}
    void warns() { qWarning("unannounced"); }
};

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--hiding-init") == 0)
        return QtTestMain::run<QCoreApplication, HidingProbe>(1, argv);
    return QtTestMain::run<QCoreApplication, WarningProbe>(argc, argv);
}
#include "WarningProbe.moc"
