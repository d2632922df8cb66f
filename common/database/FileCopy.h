#pragma once

#include <QString>

// Copies src over dst through a temporary file beside dst that is written, flushed to disk
// and only then renamed, so dst is either the old file or the whole copy, never half of one.
// False and *error (the system's text) on failure; dst is then untouched. The new dst is
// readable by its owner only (0600), whatever src allowed.
bool CopyFileReplacing(const QString& src, const QString& dst, QString* error = nullptr);
// Writes bytes the same way.
bool WriteFileReplacing(const QString& dst, const QByteArray& bytes, QString* error = nullptr);
