#pragma once

#include <QString>
#include <QStringList>

// Small database files for the tests, made with the raw SQLite C API so that the code
// under test is not used to build its own inputs.
namespace DbTestSupport {

// Writes the built-in template to path.
void writeTemplate(const QString& path);
// Runs statements on a plain (or, with key, encrypted) file, creating it when absent.
void exec(const QString& path, const QStringList& statements, const QString& key = QString());
// A copy of a plain file encrypted with key (sqlcipher_export).
void encryptCopy(const QString& plainPath, const QString& encryptedPath, const QString& key);
// The first column of the first row of a query on a plain or encrypted file ("" when none).
QString scalar(const QString& path, const QString& sql, const QString& key = QString());
QByteArray readAll(const QString& path);

// The version-0 to version-3 schemas the upgrade starts from.
void writeOldVersion(const QString& path, int version);

} // namespace DbTestSupport
