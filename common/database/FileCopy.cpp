/*
 * Replaces a file atomically through QSaveFile, either from bytes in memory or by streaming
 * another file in 64 KiB chunks. Every failure returns its text through fail before commit, so the
 * target keeps its old content.
 */
#include "common/database/FileCopy.h"

#include "platform/PrivateFiles.h"

#include <QFile>
#include <QSaveFile>

namespace {

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool WriteFileReplacing(const QString& dst, const QByteArray& bytes, QString* error)
{
    QSaveFile out(dst);
    if (!out.open(QIODevice::WriteOnly))
        return fail(error, out.errorString());
    // Permissions are restricted right after opening, before any byte is written to the temporary
    // file.
    PrivateFiles::restrict(out); // a database or its backup: the owner's alone
    if (out.write(bytes) != bytes.size())
        return fail(error, out.errorString());
    if (!out.commit())
        return fail(error, out.errorString());
    return true;
}

bool CopyFileReplacing(const QString& src, const QString& dst, QString* error)
{
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly))
        return fail(error, in.errorString());
    QSaveFile out(dst);
    if (!out.open(QIODevice::WriteOnly))
        return fail(error, out.errorString());
    PrivateFiles::restrict(out);
    char buffer[1 << 16];
    for (;;) {
        // A short read is fine: only the n bytes returned are written, so the last partial chunk
        // is copied exactly.
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0)
            return fail(error, in.errorString());
        if (n == 0)
            break;
        if (out.write(buffer, n) != n)
            return fail(error, out.errorString());
    }
    if (!out.commit())
        return fail(error, out.errorString());
    return true;
}
