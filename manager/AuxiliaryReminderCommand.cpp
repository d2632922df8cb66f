/*
 * Creates a newborn's auxiliary reminder records from the record currently shown in RecordQuery.
 * The current row is read once into an AuxiliarySource, and AuxiliaryReminderDates gives the
 * target date. refusedFor rejects a date that cannot be converted or has passed, with a message.
 * insert then adds a new row on the same query with the reminder's name, caption and date.
 */
#include "manager/AuxiliaryReminderCommand.h"

#include "common/database/BirthdayRowReader.h"
#include "common/database/EDatabaseError.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/records/BirthdayColumns.h"

#include <utility>

namespace {

const QString kHundredDaysLabel = QStringLiteral("100天(辅助提醒)");
const QString kLineBreak = QStringLiteral("\r\n");

} // namespace

AuxiliarySource AuxiliarySource::fromRow(const BirthdayRow& row)
{
    AuxiliarySource source;
    source.name = row.name;
    source.phone = row.telNum1;
    source.card = row.cardNum;
    source.note = row.caption;
    // A missing year, month or day is carried as 0.
    source.birth = {row.gregorian, row.year.value_or(0), row.month.value_or(0), row.day.value_or(0)};
    return source;
}

AuxiliaryReminderCommand::MonthOffset AuxiliaryReminderCommand::fullMonth()
{
    return {1, QStringLiteral("满月(辅助提醒)")};
}

AuxiliaryReminderCommand::MonthOffset AuxiliaryReminderCommand::halfYear()
{
    return {6, QStringLiteral("半年(辅助提醒)")};
}

AuxiliaryReminderCommand::MonthOffset AuxiliaryReminderCommand::nineMonths()
{
    return {9, QStringLiteral("九个月(辅助提醒)")};
}

std::optional<AuxiliarySource> AuxiliaryReminderCommand::currentSource()
{
    TADOQuery& q = m_dm.RecordQuery;
    // An inactive or empty query has no current record, so every create command does nothing and
    // reports that no reminder was made.
    if (!q.Active() || q.IsEmpty())
        return std::nullopt;
    return AuxiliarySource::fromRow(BirthdayRowReader(q).read());
}

bool AuxiliaryReminderCommand::createHundredDays()
{
    const std::optional<AuxiliarySource> source = currentSource();
    return source && CreateHundredDayReminder(*source);
}

bool AuxiliaryReminderCommand::createMonthOffset(const MonthOffset& offset)
{
    const std::optional<AuxiliarySource> source = currentSource();
    return source && CreateMonthOffsetReminder(offset.months, offset.label, *source);
}

int AuxiliaryReminderCommand::createAll()
{
    // The source is read before any insert, so all three reminders come from the same birth
    // record.
    const std::optional<AuxiliarySource> source = currentSource();
    if (!source)
        return 0;
    int created = CreateHundredDayReminder(*source) ? 1 : 0;
    // The nine-month reminder is not in this set: only the hundred-day, full-month and half-year
    // reminders count, giving 0 to 3.
    for (const MonthOffset& offset : {fullMonth(), halfYear()})
        created += CreateMonthOffsetReminder(offset.months, offset.label, *source) ? 1 : 0;
    return created;
}

bool AuxiliaryReminderCommand::CreateHundredDayReminder(const AuxiliarySource& source)
{
    const auto target = AuxiliaryReminderDates::hundredDays(source.birth);
    if (refusedFor(target, QStringLiteral("百日记录")))
        return false;
    // Example: a record named "A" gets the name "A-100天(辅助提醒)", and its caption is the label,
    // CRLF, then the source note.
    return insert(source.name + QLatin1Char('-') + kHundredDaysLabel,
                  kHundredDaysLabel + kLineBreak + source.note, target->stored, source);
}

bool AuxiliaryReminderCommand::CreateMonthOffsetReminder(int months, const QString& label,
                                                         const AuxiliarySource& source)
{
    const auto target = AuxiliaryReminderDates::monthsLater(source.birth, months);
    if (refusedFor(target, label))
        return false;
    return insert(source.name + QLatin1Char('-') + label, label + kLineBreak + source.note, target->stored,
                  source);
}

// A source date that cannot be converted gets its own message: "the date has passed" would
// send the user looking at the wrong thing.
bool AuxiliaryReminderCommand::refusedFor(const std::optional<AuxiliaryReminderDates::Target>& target,
                                          const QString& what)
{
    QString text;
    // The order matters: a date that cannot be converted is reported first, since the passed-date
    // check needs a target day.
    if (!target)
        text = QStringLiteral("添加%1失败：当前记录的生日日期无效！").arg(what);
    else if (AuxiliaryReminderDates::hasPassed(target->day))
        text = QStringLiteral("添加%1失败：日期已过！").arg(what);
    else
        return false;
    Dialogs::instance().message(Dialogs::Kind::Plain, text, QString(), m_owner);
    return true;
}

bool AuxiliaryReminderCommand::insert(const QString& name, const QString& caption,
                                      const AuxiliaryReminderDates::Stored& date,
                                      const AuxiliarySource& source)
{
    using namespace BirthdayColumns;
    TADOQuery& q = m_dm.RecordQuery;
    try {
        // A false Insert returns quietly: no row was started, so there is nothing to cancel.
        if (!q.Insert())
            return false; // the user stayed on an edited record
        auto field = [&q](QLatin1StringView column) { return q.FieldByName(QString(column)); };
        field(FName).SetAsString(name);
        field(TelNum1).SetAsString(source.phone);
        field(BYear).SetAsInteger(date.year);
        field(BMonth).SetAsInteger(date.month);
        field(BDay).SetAsInteger(date.day);
        field(FGregorian).SetAsBoolean(date.gregorian);
        field(FCaption).SetAsString(caption);
        field(cardnum).SetAsString(source.card);
        // A new reminder starts with 0 points.
        field(accountvalue).SetAsInteger(0);
        q.Post();
    } catch (const EDatabaseError& e) {
        // The half-made row is dropped without asking: the user never typed into it.
        const TBeforeCancelEvent ask = std::exchange(m_dm.OnBeforeCancel, nullptr);
        q.Cancel();
        m_dm.OnBeforeCancel = ask;
        Dialogs::instance().message(Dialogs::Kind::Error, QStringLiteral("数据库操作失败：") + e.Message(),
                                    QString(), m_owner);
        return false;
    }
    // Only a posted row reaches the scroll handler; every failure path above has already returned.
    if (m_dm.OnTableScroll)
        m_dm.OnTableScroll(q);
    return true;
}
