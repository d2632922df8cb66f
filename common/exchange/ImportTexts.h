#pragma once

#include <QString>
#include <QStringList>

struct TPersonInfoRecord;

// The texts the import shows. "\r" is a line break inside a message box.
namespace ImportTexts {
QString pickedFileMissing();
QString confirmImport(const QString& path);
QString saveFailed(const QString& name);
QString nothingStoredAllIdentical();
QString nothingStored();
QString imported(int count);
// "以下人员存在相同记录：" and the first ten names, then a dot for each further name up
// to the 32nd.
QString identicalList(const QStringList& names);
QString formatError(const QString& lastLine);
// One person as the conflict dialog describes it.
QString recordDescription(const TPersonInfoRecord& record);
} // namespace ImportTexts
