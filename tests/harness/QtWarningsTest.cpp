#include "ExpectQtWarning.h"
#include "FileModesBind.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <thread>

// The test mains themselves: a check that cannot fail is worse than none, so the
// machinery that turns warnings into failures is tested like any other code.

TEST(UnexpectedQtWarning, FailsTheRunningCase)
{
    EXPECT_NONFATAL_FAILURE(qWarning("boom"), "unexpected Qt warning: boom");
    EXPECT_NONFATAL_FAILURE(qCritical("bang"), "unexpected Qt warning: bang");
}

TEST(UnexpectedQtWarning, FailsTheCaseFromAnotherThreadToo)
{
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(std::thread([] { qWarning("far"); }).join(),
                                           "unexpected Qt warning: far");
}

TEST(UnexpectedQtWarning, DebugAndInfoMessagesPass)
{
    qDebug("just saying");
    qInfo("for the record");
}

TEST(ExpectedQtWarning, TakesMatchingWarningsOnlyWhileItLives)
{
    {
        const ExpectQtWarning expected(QStringLiteral("^QFile::.*device not open"));
        qWarning("QFile::read: device not open");
        qWarning("QFile::write: device not open");
        EXPECT_EQ(expected.seen(), 2);
        EXPECT_NONFATAL_FAILURE(qWarning("something else"), "unexpected Qt warning: something else");
    }
    EXPECT_NONFATAL_FAILURE(qWarning("QFile::read: device not open"), "unexpected Qt warning");
}

TEST(ExpectedQtWarning, FailsWhenTheWarningNeverCame)
{
    EXPECT_NONFATAL_FAILURE(ExpectQtWarning(QStringLiteral("never")), "no Qt warning matched \"never\"");
}

// The Qt Test side runs in its own process: a probe executable whose test functions warn,
// ignore a warning, or belong to a class that hides the per-function set-up.
struct ProbeCase
{
    const char* arguments; // test functions to run, or the probe's own switch
    int exitCode;          // Qt Test exits with the number of failed functions
    const char* output;
};

class QtTestProbe : public ::testing::TestWithParam<ProbeCase>
{
};

TEST_P(QtTestProbe, FailsOnlyOnUnannouncedWarnings)
{
    const ProbeCase c = GetParam();
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral(BRIVANO_BIN_DIR "/harness_qtest_probe"),
                QString::fromLatin1(c.arguments).split(QLatin1Char(' ')));
    ASSERT_TRUE(probe.waitForFinished(60000));
    const QByteArray out = probe.readAll();
    EXPECT_EQ(probe.exitCode(), c.exitCode) << out.toStdString();
    EXPECT_TRUE(out.contains(c.output)) << out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Functions, QtTestProbe,
    ::testing::Values(
        ProbeCase{"warns", 1, "Received a warning that resulted in a failure"},
        ProbeCase{"warns warnsInASecondFunction", 2,
                  "FAIL!  : WarningProbe::warnsInASecondFunction() Received a warning"},
        ProbeCase{"ignoresTheWarningItExpects", 0, "PASS   : WarningProbe::ignoresTheWarningItExpects"},
        ProbeCase{"ownSetUpStillRuns", 0, "PASS   : WarningProbe::ownSetUpStillRuns"},
        ProbeCase{"offscreenSizeHintNotice", 0, "PASS   : WarningProbe::offscreenSizeHintNotice"},
        ProbeCase{"warnsLikeTheNotice", 1, "Received a warning that resulted in a failure"},
        ProbeCase{"--hiding-init", 1, "declares its own init()"}));

TEST(FileModesBindScope, HoldsEvenRootToAReadOnlyFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ro"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner));
    {
        const FileModesBind asAnOrdinaryUser;
        ASSERT_TRUE(asAnOrdinaryUser.active());
        QFile f(path);
        EXPECT_FALSE(f.open(QIODevice::ReadWrite));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        f.close();
        // The owner may still give itself the write right back, as the repair does.
        ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
    }
}
