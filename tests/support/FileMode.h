#pragma once

#include <QFile>
#include <QString>
#include <sys/stat.h>

// The permission bits of path itself (a link is not followed). A path that does not exist
// gives a value no file can have, so a comparison with any mode fails visibly.
inline mode_t modeOf(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 01000000;
    return st.st_mode & 07777;
}
