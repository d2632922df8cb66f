/*
 * Helpers shared by the exchange tests. They read fixture files, read and write raw bytes, list a
 * folder including hidden files, and build the two rows behind the record fixtures. They also
 * build a person record as the reader returns it and print such records in test failures.
 */
#pragma once

#include "TestHome.h"
#include "common/records/BirthdayRow.h"
#include "common/records/TPersonInfoRecord.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <ostream>

// A missing fixture returns a marker text instead of empty bytes, so a comparison fails visibly
// and does not match an empty expectation.
inline QByteArray fixture(const char* name)
{
    QFile f(QStringLiteral(BRIVANO_FIXTURES_DIR "/exchange/") + QString::fromLatin1(name));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("missing fixture");
    return f.readAll();
}

inline QString fixturePath(const char* name)
{
    return QStringLiteral(BRIVANO_FIXTURES_DIR "/exchange/") + QString::fromLatin1(name);
}

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    // Returns empty bytes if the file cannot be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // True only when the file opened and every byte was written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Every entry of a folder, temporary files included.
inline QStringList folderEntries(const QString& folder)
{
    // QDir::Hidden also lists dot files, so a temporary file left behind by a write shows up.
    // Sorting by name keeps the comparisons stable.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The two rows behind v3_two_records.ntd and two_records.csv.
inline QList<BirthdayRow> fixtureRows()
{
    BirthdayRow a;
    a.name = QStringLiteral("张三");
    a.year = 1990;
    a.month = 5;
    a.day = 7;
    a.caption = QStringLiteral("x\r\ny");
    a.gregorian = true;
    a.telNum1 = QStringLiteral("13800138000");
    a.email1 = QStringLiteral("z@x.cn");
    a.email2 = QStringLiteral("男");
    a.cardNum = QStringLiteral("A1");
    a.accountValue = QStringLiteral("12");
    // A lunar row with a negative month, the form the calendar tests use for a leap month, and day
    // 30.
    BirthdayRow b;
    b.name = QStringLiteral("李四");
    b.year = 1985;
    b.month = -4;
    b.day = 30;
    b.caption = QStringLiteral("c:\\d");
    b.gregorian = false;
    b.telNum2 = QStringLiteral("0755-1");
    b.accountValue = QStringLiteral("0");
    return {a, b};
}

// A person record as the reader gives it; texts not named stay empty.
inline TPersonInfoRecord person(const QString& name, const QString& year, const QString& month,
                                const QString& day, bool gregorian, const QString& note)
{
    TPersonInfoRecord r;
    r.FName = name;
    r.BYear = year;
    r.BMonth = month;
    r.BDay = day;
    r.FGregorian = gregorian;
    r.FCaption = note;
    // The account value is cleared as well, so it stays empty like the other texts not passed in.
    r.accountvalue.clear();
    return r;
}

// Found by gtest through argument-dependent lookup; it prints the fields joined by "|", with the
// Gregorian flag as T or F.
inline void PrintTo(const TPersonInfoRecord& r, std::ostream* os)
{
    *os << "{" << r.FName.toStdString() << "|" << r.BYear.toStdString() << "|" << r.BMonth.toStdString()
        << "|" << r.BDay.toStdString() << "|" << (r.FGregorian ? "T" : "F") << "|" << r.FCaption.toStdString()
        << "|" << r.TelNum1.toStdString() << "|" << r.TelNum2.toStdString() << "|" << r.EMail1.toStdString()
        << "|" << r.EMail2.toStdString() << "|" << r.cardnum.toStdString() << "|"
        << r.accountvalue.toStdString() << "}";
}
