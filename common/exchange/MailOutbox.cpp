/*
 * Keeps record files meant for mail attachments in one cache folder and hands them to xdg-email.
 * folder makes and restricts the folder before a file is written into it. removeOld clears old
 * files. SendMailWithAttachment runs the tool and deletes the attachment when the tool did not
 * take it.
 */
#include "common/exchange/MailOutbox.h"

#include "maker/orv_common/orv_common.h"
#include "platform/Paths.h"
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

constexpr int kMailToolTimeoutMs = 60000;
constexpr qint64 kKeepSeconds = qint64{24} * 60 * 60;

} // namespace

QString MailOutbox::folder()
{
    QString path = Paths::cacheHome() + QStringLiteral("/brivano/outbox");
    if (!PrivateFiles::makeFolder(path))
        return QString();
    PrivateFiles::restrict(path);
    return path;
}

void MailOutbox::removeOld(const QDateTime& now)
{
    const QString path = Paths::cacheHome() + QStringLiteral("/brivano/outbox");
    // Reads the folder without making it, so a missing folder lists no files. Hidden files are
    // included so that none of them stays behind.
    const QFileInfoList files = QDir(path).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& f : files) {
        // secsTo is positive for a file older than now, and only a file older than 86400 seconds
        // is removed.
        if (f.lastModified().secsTo(now) > kKeepSeconds)
            QFile::remove(f.absoluteFilePath());
    }
}

QString MailOutbox::mailProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
}

bool MailOutbox::SendMailWithAttachment(const QString& subject, const QString& body,
                                        const QString& attachment)
{
    const QString program = mailProgram();
    bool sent = false;
    if (!program.isEmpty()) {
        QProcess tool;
        tool.setProcessChannelMode(QProcess::ForwardedChannels);
        tool.start(program, {QStringLiteral("--subject"), subject, QStringLiteral("--body"), body,
                             QStringLiteral("--attach"), attachment});
        // The mail call blocks the manager's window until the tool has handed the mail over.
        sent = tool.waitForFinished(kMailToolTimeoutMs) && tool.exitStatus() == QProcess::NormalExit &&
               tool.exitCode() == 0;
        // A tool still running after the wait is killed and waited for before the QProcess goes
        // out of scope.
        if (tool.state() != QProcess::NotRunning) {
            tool.kill();
            tool.waitForFinished();
        }
    }
    // This also covers the case where no tool was found at all, so the attachment never outlives a
    // failed send.
    if (!sent) {
        ORV_Log_Info("no mail program took the record file; it is removed.");
        QFile::remove(attachment);
    }
    return sent;
}

QString MailOutbox::bodyFor(const QString& attachment)
{
    return QStringLiteral("附件\"") + QFileInfo(attachment).fileName() +
           QStringLiteral(
               "\"里面是Brivano专用的生日记录。请点击打开即可！如果点击无法打开，请安装\"Brivano\"。");
}
