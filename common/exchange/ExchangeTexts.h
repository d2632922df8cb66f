#pragma once

#include <QString>

// The texts the record-file and phone-list code shows or hands back. "\r" is a line
// break inside a message box.
namespace ExchangeTexts {
QString createFailed(const QString& fileName);
QString writeFailed();
QString exportDone(int records);
QString currentExportDone(const QString& name);
QString contactsDone(int people);
QString calendarDone(int people, int events);
QString versionTooNew();
QString fileMissing();
// Appended to a closing message when characters had no GBK form and were replaced.
QString replacedNote(int replaced);
} // namespace ExchangeTexts
