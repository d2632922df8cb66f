#pragma once

#include "common/records/BirthdayRow.h"
#include "common/services/AuxiliaryReminderDates.h"

#include <QString>
#include <optional>

class QObject;
class TDM1;

// The values of the current record an auxiliary reminder is made from.
struct AuxiliarySource
{
    QString name;
    QString phone;
    QString card;
    QString note;
    AuxiliaryReminderDates::Stored birth;

    static AuxiliarySource fromRow(const BirthdayRow& row);
};

// Creates a newborn's auxiliary reminders: ordinary birthday records derived from the
// current record of the record query, which the due-birthday query then reminds of like
// any other. Each is inserted into the record query, posted and shown (the data module's
// scroll event); a reminder whose day has passed, or whose source date cannot be converted,
// is refused with a message and nothing is stored.
class AuxiliaryReminderCommand
{
public:
    struct MonthOffset
    {
        int months;
        QString label;
    };
    static MonthOffset fullMonth();  // 1, "满月(辅助提醒)"
    static MonthOffset halfYear();   // 6, "半年(辅助提醒)"
    static MonthOffset nineMonths(); // 9, "九个月(辅助提醒)"

    // owner: the window the messages belong to (may be null).
    explicit AuxiliaryReminderCommand(TDM1& dm, QObject* owner = nullptr) : m_dm(dm), m_owner(owner) {}

    // The commands on the current record; nothing while the record query is closed or
    // empty. True when a record was created.
    bool createHundredDays();
    bool createMonthOffset(const MonthOffset& offset);
    // The hundredth day, the full month and the half year from one reading of the record;
    // each refusal is reported on its own and the others still run. The number created.
    int createAll();

    bool CreateHundredDayReminder(const AuxiliarySource& source);
    bool CreateMonthOffsetReminder(int months, const QString& label, const AuxiliarySource& source);

private:
    std::optional<AuxiliarySource> currentSource();
    bool refusedFor(const std::optional<AuxiliaryReminderDates::Target>& target, const QString& what);
    bool insert(const QString& name, const QString& caption, const AuxiliaryReminderDates::Stored& date,
                const AuxiliarySource& source);

    TDM1& m_dm;
    QObject* m_owner;
};
