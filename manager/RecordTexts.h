#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The texts the record list and its panels show, kept apart from the windows so that
// tables of cases can check them.
namespace RecordTexts {

// Month column: a negative month is a lunar leap month, "闰" and its number.
QString monthText(int storedMonth);
// Reminder column: "公历" for a Gregorian birthday, "农历" otherwise.
QString calendarText(bool gregorian);
// Age column: this year's Gregorian (or lunar) year minus the birth year, "N岁"; empty
// when that is 0 or less. Whether this year's birthday has passed does not matter.
QString ageText(int birthYear, bool gregorian, int todayYear, int todayLunarYear);

// Third status panel: "今天是 2024年3月15日－农历2024年二月初六".
QString todayText(const QDate& today);
// Foot hint while a birthday is edited: "当前设置：每年阳历3月15日提醒" or the lunar form.
QString reminderSettingText(const QDate& date, bool gregorian);

// The phone may hold only digits, "-" and "+" once the surrounding blanks are gone; empty
// passes.
bool phoneTextValid(const QString& phone);

enum class PointsCheck
{
    Ok,
    NotInteger,
    NotPositive
};
// The new-record dialog's points box: empty is fine, otherwise an integer above 0.
PointsCheck checkPoints(const QString& points);
// The history line appended to the note when a record starts with points:
// "2024-3-5 9:7 消费100分" (no leading zeros).
QString pointsHistoryLine(const QDateTime& now, int points);
// The note with one more last line (CR LF between lines, as the notes are stored).
QString appendNoteLine(const QString& note, const QString& line);

// Notes are stored with CR LF; the memo works with LF.
QString noteToMemo(const QString& stored);
QString memoToNote(const QString& memo);

// Close query: suggest a backup when the record count moved by 2 or more since the
// last one.
bool backupSuggested(int recordCount, int lastSavedCount);

QString deleteQuestion(const QString& name);
QString sameNameQuestion(const QString& name);

// The preset birthday of a new record: 25 years before today on the same day, or today
// itself when that day does not exist (29 February).
QDate newRecordDefaultDate(const QDate& today);

} // namespace RecordTexts
