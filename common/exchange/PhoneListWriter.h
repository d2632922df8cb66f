#pragma once

#include "common/exchange/ExchangeFile.h"
#include "common/exchange/PhoneEntry.h"

#include <QList>
#include <QSet>
#include <QString>

// Writes a list of mobile numbers, one a line (CSV: each followed by ","), each number
// once. Counts what was written and repeated and keeps the first short number as an
// example of one that may not be a mobile number.
class PhoneListWriter
{
public:
    PhoneListWriter(const QString& fileName, bool csv);

    // Shows the creation failure itself.
    bool begin();
    // A heading line; an empty line goes before it once a number was written.
    bool heading(const QString& text);
    // Passes over an empty number, counts a repeated one, writes the others.
    bool add(const PhoneEntry& entry);
    bool finish();

    int written() const { return m_written; }
    // The closing text; `people` is the number of rows or items gone through.
    QString doneMessage(int people) const;

private:
    bool writeLine(const QString& text);
    bool fail();

    QString m_fileName;
    bool m_csv;
    ExchangeFile m_file;
    QSet<QString> m_seen;
    QString m_example;
    int m_written = 0;
    int m_repeated = 0;
    int m_replaced = 0;
    bool m_failed = false;
};

// The manager's list over plain entries: what WritePhoneList does once it has read its query.
bool WritePhoneEntries(const QList<PhoneEntry>& entries, const QString& fileName, QString& message, bool csv);

// The notifier's list: today's people under "今日", the coming ones under "最近".
bool WriteReminderPhoneList(const QList<PhoneEntry>& today, const QList<PhoneEntry>& coming,
                            const QString& fileName, bool csv, QString& message);
