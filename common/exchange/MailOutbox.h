#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Record files waiting to be attached to a new mail. The desktop's mail program reads the
// attachment after `xdg-email` has returned, sometimes much later, so the file must
// outlive the call: it stays in a folder of the program's own under the user's cache
// folder (0700, the files 0600) and is removed at a later start once it is a day old.
class MailOutbox
{
public:
    // The folder, made when missing; empty when it cannot be made.
    static QString folder();
    // Removes the files of the folder last changed more than a day before `now`.
    static void removeOld(const QDateTime& now);

    // `xdg-email` as found on the PATH; empty when there is none.
    static QString mailProgram();

    // Opens a new mail with the subject, body and one attachment. False when there is no
    // mail tool or it failed; the attachment is removed then, and nothing is shown.
    static bool SendMailWithAttachment(const QString& subject, const QString& body,
                                       const QString& attachment);

    // The body of a sent record file, naming the attachment.
    static QString bodyFor(const QString& attachment);
};
