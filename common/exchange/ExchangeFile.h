#pragma once

#include <QSaveFile>
#include <QString>

// A record file or phone list being written. The bytes go to a temporary file beside the
// target, which replaces the target only once every byte was written and synced; an
// export that fails half way leaves the file it was asked to replace as it was.
class ExchangeFile
{
public:
    explicit ExchangeFile(const QString& fileName);
    ~ExchangeFile(); // discards an uncommitted temporary file
    ExchangeFile(const ExchangeFile&) = delete;
    ExchangeFile& operator=(const ExchangeFile&) = delete;

    // False when the file cannot be created (missing or read-only folder, a read-only
    // file or a folder in the way).
    bool create();
    // False when not every byte could be written.
    bool write(const QByteArray& bytes);
    // Syncs and renames into place; false when any of that failed.
    bool commit();

private:
    QString m_fileName;
    QSaveFile m_file;
    bool m_failed = false;
};
