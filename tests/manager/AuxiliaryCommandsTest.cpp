// The auxiliary reminder commands, the expired-reminder filter, the sex guess and the points
// sum, on a database made from the template, with a fixed clock and scripted dialogs.

#include "ManagerTestDb.h"
#include "common/database/BirthdayRowReader.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/services/Lunar.h"
#include "common/settings/TAppSettings.h"
#include "manager/AuxiliaryReminderCommand.h"
#include "manager/ExpiredReminderFilter.h"
#include "manager/PointsAddition.h"
#include "manager/SexGuess.h"
#include "platform/Clock.h"

#include <QTemporaryDir>
#include <cctype>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

// The columns stored() reads, in this order: FName 0, TelNum1 1, BYear 2, BMonth 3, BDay 4,
// FGregorian 5, FCaption 6, cardnum 7, accountvalue 8, EMail2 9. The last item is a comparison
// rather than a column. It is true when both TelNum2 and EMail1 are null or empty, which is why
// storedText ends with "1". Index 9 is the one the sex test cuts out.
const QString kStoredColumns = QStringLiteral(
    "FName, TelNum1, BYear, BMonth, BDay, FGregorian, FCaption, cardnum, accountvalue, EMail2, "
    "ifnull(TelNum2, '') = '' AND ifnull(EMail1, '') = ''");

// Turns Qt text into std::string, so EXPECT_EQ compares plain strings and prints both sides as
// text when a check fails.
std::string S(const QString& text)
{
    return text.toStdString();
}

// Joins a list with "|", so a whole list compares, and prints, as one string.
std::string S(const QStringList& texts)
{
    return S(texts.join(QLatin1Char('|')));
}

// gtest accepts only letters, digits and underscores in parameter names, so every other byte
// becomes '_'. For example, "full month of 31 January" becomes "full_month_of_31_January". The
// cast to unsigned char keeps isalnum defined for bytes above 127.
std::string testName(const char* title)
{
    std::string name;
    for (const char* p = title; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

// The people given, opened as the manager opens them, the clock at `now`.
class CommandFixture
{
public:
    // The clock is fixed before the database is written and opened, so everything that reads the
    // time already sees `now`. ADD_FAILURE records the fault and lets the test go on, so a missing
    // database shows up as a failure rather than stopping the run.
    CommandFixture(const QList<PersonRow>& rows, const QDateTime& now)
    {
        Clock::setNow(now);
        m_settings.DBFileName = m_dir.filePath(QStringLiteral("Brivnote.Dat"));
        if (!WriteDatabaseWith(m_settings.DBFileName, rows))
            ADD_FAILURE() << "no template database";
        m_dm = std::make_unique<TDM1>(m_settings);
        if (!m_dm->LoadDB(QString(), QString()))
            ADD_FAILURE() << "the database did not open";
        // The hook is set only after LoadDB, so scrolls made while loading are not logged. Each
        // later scroll appends the FName of the row it lands on.
        m_dm->OnTableScroll = [this](TADOQuery& q) {
            scrolledTo.append(q.FieldByName(QStringLiteral("FName")).AsString());
        };
    }
    // Resets the clock with a null QDateTime when the fixture goes, so the time fixed here does
    // not carry into later tests.
    ~CommandFixture() { Clock::setNow(QDateTime()); }

    TDM1& dm() { return *m_dm; }
    // Moves RecordQuery to the row with this FName; the commands under test act on RecordQuery's
    // current row.
    void goTo(const QString& name) { m_dm->RecordQuery.Locate(QStringLiteral("FName"), name); }

    // The stored values of the row named `name`, as texts joined by "|"; empty when none.
    QString stored(const QString& name)
    {
        // Reads through its own query on the shared connection, so RecordQuery and its current row
        // are not moved by the check.
        TADOQuery q(&m_dm->TotalADOConnection);
        q.SQL = QStringLiteral("select ") + kStoredColumns + QStringLiteral(" from BirthDay where FName=?");
        q.AddParam(name);
        q.Open();
        // An empty result means no row has that name, which the tests use to check that a record
        // was not created.
        if (q.IsEmpty())
            return QString();
        QStringList values;
        // Only the first matching row is read, and its fields come in kStoredColumns order.
        for (int i = 0; i < q.FieldCount(); ++i)
            values << q.Fields(i).AsString();
        return values.join(QLatin1Char('|'));
    }
    int count()
    {
        // Counts every row of the BirthDay table, whatever filter RecordQuery has.
        return m_dm->TotalADOConnection.ScalarQuery(QStringLiteral("select count(*) from BirthDay")).toInt();
    }

    // The tests read the messages shown during the run from here, through texts() and calls().
    ScriptedDialogs dialogs;
    QStringList scrolledTo;

private:
    // Declared before m_settings and m_dm, so it is destroyed last. The database object therefore
    // goes before the directory holding its file.
    QTemporaryDir m_dir;
    TAppSettings m_settings;
    // Built in the constructor body, because TDM1 takes the settings, and DBFileName has to be set
    // first.
    std::unique_ptr<TDM1> m_dm;
};

// Builds the text stored() should return for a created reminder. gregorian becomes "-1" or "0",
// the points are "0" and the sex (EMail2) is empty. So the expected record does not take over the
// source's points "5" or its sex, only its phone, card and note.
QString storedText(const QString& name, const QString& phone, int y, int m, int d, bool gregorian,
                   const QString& caption, const QString& card)
{
    return QStringList{name,
                       phone,
                       QString::number(y),
                       QString::number(m),
                       QString::number(d),
                       gregorian ? QStringLiteral("-1") : QStringLiteral("0"),
                       caption,
                       card,
                       QStringLiteral("0"),
                       QString(),
                       QStringLiteral("1")}
        .join(QLatin1Char('|'));
}

// Chooses which creation the parameterised test runs; run() maps each value to its call.
enum class Command
{
    HundredDays,
    FullMonth,
    HalfYear,
    NineMonths
};

// Returns whether a record was created. The final false is reached only for a value outside the
// four enumerators.
bool run(AuxiliaryReminderCommand& command, Command which)
{
    switch (which) {
    case Command::HundredDays:
        return command.createHundredDays();
    case Command::FullMonth:
        return command.createMonthOffset(AuxiliaryReminderCommand::fullMonth());
    case Command::HalfYear:
        return command.createMonthOffset(AuxiliaryReminderCommand::halfYear());
    case Command::NineMonths:
        return command.createMonthOffset(AuxiliaryReminderCommand::nineMonths());
    }
    return false;
}

struct ReminderCase
{
    const char* title;
    PersonRow source;
    QDateTime now;
    Command command;
    // createdName also decides the expected count and whether created must be true.
    QString createdName;   // empty: nothing created
    QString createdStored; // as storedText gives it
    QString message;       // the one message, or empty
};

// gtest prints a failing parameter with this function, so the output shows the title instead of
// the raw bytes of the struct.
void PrintTo(const ReminderCase& c, std::ostream* out)
{
    *out << c.title;
}

// The created caption is the reminder's label, then "\r\n", then this note. The note's own "\r\n"
// shows that line breaks inside it are kept.
const QString kNote = QStringLiteral("顺产\r\n三千克");

// Every case uses the same person and changes only the date and the calendar, so each created name
// is 宝宝- followed by the label.
PersonRow baby(int y, int m, int d, bool gregorian)
{
    return Person(QStringLiteral("宝宝"), y, m, d, gregorian, QStringLiteral("13800138000"),
                  QStringLiteral("5"), QStringLiteral("K7"), QStringLiteral("男"), kNote);
}

QDateTime at(int y, int m, int d, int h = 10, int min = 30)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

class AuxiliaryReminderRecords : public ::testing::TestWithParam<ReminderCase>
{
};

TEST_P(AuxiliaryReminderRecords, AreStoredAsThePartsOfTheSource)
{
    const ReminderCase& c = GetParam();
    // A second person in the table shows that the command acts on the row it was moved to. This is
    // also why the expected count is 2, or 3 once a record is made.
    CommandFixture f({Person(QStringLiteral("别人")), c.source}, c.now);
    f.goTo(c.source.name);
    // Cleared after goTo, so any entry left afterwards can only come from the command.
    f.scrolledTo.clear();
    AuxiliaryReminderCommand command(f.dm());
    const bool created = run(command, c.command);
    EXPECT_EQ(created, !c.createdName.isEmpty());
    EXPECT_EQ(S(f.dialogs.texts()), S(c.message.isEmpty() ? QStringList() : QStringList{c.message}));
    if (!c.message.isEmpty()) {
        // Refusals come as plain message boxes, not as questions.
        EXPECT_EQ(f.dialogs.calls().first().kind, Dialogs::Kind::Plain);
    }
    EXPECT_EQ(f.count(), created ? 3 : 2);
    if (created) {
        EXPECT_EQ(S(f.stored(c.createdName)), S(c.createdStored));
        // Shown at once: the record query is on the new row and the panel was told.
        EXPECT_EQ(S(f.dm().RecordQuery.FieldByName(QStringLiteral("FName")).AsString()), S(c.createdName));
        // value() on index -1 returns an empty QString, so an empty log fails the comparison
        // instead of reading out of range.
        EXPECT_EQ(S(f.scrolledTo.value(f.scrolledTo.size() - 1)), S(c.createdName));
        // The new record is left in browse state, not open for editing.
        EXPECT_EQ(f.dm().RecordQuery.State(), TDataSetState::dsBrowse);
    }
    // The source stays as it was.
    EXPECT_EQ(S(f.stored(c.source.name).section(QLatin1Char('|'), 0, 0)), S(c.source.name));
}

// The hundredth day is birth plus 99 days, with the birth day counted as day one. For 1 March
// 2024, day 61 of the leap year, that gives day 160, which is 8 June. The reminder is refused from
// 00:01 on that day but made at 23:59 the evening before. A negative month is a leap month: the
// leap fourth month of 2020 has its tenth on 1 June, so its first day is 23 May, and 23 May plus
// 99 days is 30 August.
INSTANTIATE_TEST_SUITE_P(
    Newborn, AuxiliaryReminderRecords,
    ::testing::Values(
        ReminderCase{"hundredth day of 1 March", baby(2024, 3, 1, true), at(2024, 3, 10),
                     Command::HundredDays, QStringLiteral("宝宝-100天(辅助提醒)"),
                     storedText(QStringLiteral("宝宝-100天(辅助提醒)"), QStringLiteral("13800138000"), 2024,
                                6, 8, true, QStringLiteral("100天(辅助提醒)\r\n") + kNote,
                                QStringLiteral("K7")),
                     QString()},
        ReminderCase{"hundredth day the day before, just before midnight", baby(2024, 3, 1, true),
                     at(2024, 6, 7, 23, 59), Command::HundredDays, QStringLiteral("宝宝-100天(辅助提醒)"),
                     storedText(QStringLiteral("宝宝-100天(辅助提醒)"), QStringLiteral("13800138000"), 2024,
                                6, 8, true, QStringLiteral("100天(辅助提醒)\r\n") + kNote,
                                QStringLiteral("K7")),
                     QString()},
        ReminderCase{"hundredth day refused on the day itself", baby(2024, 3, 1, true), at(2024, 6, 8, 0, 1),
                     Command::HundredDays, QString(), QString(),
                     QStringLiteral("添加百日记录失败：日期已过！")},
        ReminderCase{"hundredth day of a lunar birth is Gregorian", baby(2020, -4, 1, false), at(2020, 5, 25),
                     Command::HundredDays, QStringLiteral("宝宝-100天(辅助提醒)"),
                     storedText(QStringLiteral("宝宝-100天(辅助提醒)"), QStringLiteral("13800138000"), 2020,
                                8, 30, true, QStringLiteral("100天(辅助提醒)\r\n") + kNote,
                                QStringLiteral("K7")),
                     QString()},
        ReminderCase{"full month of 31 January", baby(2024, 1, 31, true), at(2024, 2, 1), Command::FullMonth,
                     QStringLiteral("宝宝-满月(辅助提醒)"),
                     storedText(QStringLiteral("宝宝-满月(辅助提醒)"), QStringLiteral("13800138000"), 2024, 2,
                                29, true, QStringLiteral("满月(辅助提醒)\r\n") + kNote, QStringLiteral("K7")),
                     QString()},
        ReminderCase{"lunar full month into the leap month, stored negative", baby(2020, 4, 10, false),
                     at(2020, 5, 3), Command::FullMonth, QStringLiteral("宝宝-满月(辅助提醒)"),
                     storedText(QStringLiteral("宝宝-满月(辅助提醒)"), QStringLiteral("13800138000"), 2020,
                                -4, 10, false, QStringLiteral("满月(辅助提醒)\r\n") + kNote,
                                QStringLiteral("K7")),
                     QString()},
        ReminderCase{"lunar half year through the leap month", baby(2020, 4, 10, false), at(2020, 5, 3),
                     Command::HalfYear, QStringLiteral("宝宝-半年(辅助提醒)"),
                     storedText(QStringLiteral("宝宝-半年(辅助提醒)"), QStringLiteral("13800138000"), 2020, 9,
                                10, false, QStringLiteral("半年(辅助提醒)\r\n") + kNote,
                                QStringLiteral("K7")),
                     QString()},
        ReminderCase{"nine months", baby(2024, 5, 15, true), at(2024, 5, 16), Command::NineMonths,
                     QStringLiteral("宝宝-九个月(辅助提醒)"),
                     storedText(QStringLiteral("宝宝-九个月(辅助提醒)"), QStringLiteral("13800138000"), 2025,
                                2, 15, true, QStringLiteral("九个月(辅助提醒)\r\n") + kNote,
                                QStringLiteral("K7")),
                     QString()},
        ReminderCase{"lunar full month refused once its Gregorian day began", baby(2020, 4, 10, false),
                     at(2020, 6, 1, 0, 1), Command::FullMonth, QString(), QString(),
                     QStringLiteral("添加满月(辅助提醒)失败：日期已过！")},
        ReminderCase{"half year refused after its day", baby(2023, 1, 10, true), at(2023, 7, 11),
                     Command::HalfYear, QString(), QString(),
                     QStringLiteral("添加半年(辅助提醒)失败：日期已过！")},
        ReminderCase{"nine months refused for a lunar day 30 its month lacks", baby(2024, 1, 30, false),
                     at(2024, 2, 1), Command::NineMonths, QString(), QString(),
                     QStringLiteral("添加九个月(辅助提醒)失败：当前记录的生日日期无效！")},
        ReminderCase{"hundredth day refused for a lunar year outside the calendar", baby(1850, 1, 1, false),
                     at(2024, 2, 1), Command::HundredDays, QString(), QString(),
                     QStringLiteral("添加百日记录失败：当前记录的生日日期无效！")},
        ReminderCase{"full month refused for a zero day", baby(2024, 1, 0, true), at(2024, 2, 1),
                     Command::FullMonth, QString(), QString(),
                     QStringLiteral("添加满月(辅助提醒)失败：当前记录的生日日期无效！")}),
    [](const ::testing::TestParamInfo<ReminderCase>& testParam) { return testName(testParam.param.title); });

// Born 10 January 2024 and checked on 12 March. The full month (10 February) has passed, while the
// hundredth day (18 April) and half a year (10 July) are ahead. So createAll reports 2, shows one
// message, and leaves 1 + 2 rows.
TEST(AuxiliaryReminderCommand, AllThreeAboutTwoMonthsAfterBirthRefuseOnlyTheFullMonth)
{
    CommandFixture f({baby(2024, 1, 10, true)}, at(2024, 3, 12));
    AuxiliaryReminderCommand command(f.dm());
    EXPECT_EQ(command.createAll(), 2);
    EXPECT_EQ(S(f.dialogs.texts()), S(QStringList{QStringLiteral("添加满月(辅助提醒)失败：日期已过！")}));
    EXPECT_EQ(f.count(), 3);
    EXPECT_FALSE(f.stored(QStringLiteral("宝宝-100天(辅助提醒)")).isEmpty());
    EXPECT_TRUE(f.stored(QStringLiteral("宝宝-满月(辅助提醒)")).isEmpty());
    // The half year comes from the source, not from the hundredth-day record made before it.
    EXPECT_EQ(S(f.stored(QStringLiteral("宝宝-半年(辅助提醒)"))),
              S(storedText(QStringLiteral("宝宝-半年(辅助提醒)"), QStringLiteral("13800138000"), 2024, 7, 10,
                           true, QStringLiteral("半年(辅助提醒)\r\n") + kNote, QStringLiteral("K7"))));
}

// With no rows there is no current record: each creation returns false, createAll returns 0, and
// no message at all is shown.
TEST(AuxiliaryReminderCommand, DoesNothingOnAnEmptyList)
{
    CommandFixture f({}, at(2024, 3, 12));
    AuxiliaryReminderCommand command(f.dm());
    EXPECT_FALSE(command.createHundredDays());
    EXPECT_FALSE(command.createMonthOffset(AuxiliaryReminderCommand::nineMonths()));
    EXPECT_EQ(command.createAll(), 0);
    EXPECT_EQ(f.count(), 0);
    EXPECT_TRUE(f.dialogs.texts().isEmpty());
}

// The reminders are ordinary birthdays to the due query: the lunar one in its leap month.
TEST(AuxiliaryReminderCommand, TheDueQueryRemindsOfTheCreatedRecords)
{
    CommandFixture f({baby(2020, 4, 10, false)}, at(2020, 5, 3));
    AuxiliaryReminderCommand command(f.dm());
    ASSERT_TRUE(command.createMonthOffset(AuxiliaryReminderCommand::fullMonth()));
    // Asks the due query about `today`, giving it both the Gregorian date and that day's lunar
    // year, month, day and leap flag. The lunar parts are narrowed to the query's parameter types.
    // Returns the FName of each row it yields.
    auto dueOn = [&f](const QDate& today) {
        TADOQuery due(&f.dm().TotalADOConnection);
        const LunarDate lunar = LunarOfDate(today);
        f.dm().GetGSCLNBirthdayQuery(
            due, QDateTime(today, QTime(0, 0)), static_cast<unsigned short>(lunar.year),
            static_cast<unsigned int>(lunar.month), static_cast<unsigned short>(lunar.day), lunar.leap, 3,
            QString(), QString());
        QStringList names;
        for (due.First(); !due.Eof(); due.Next())
            names << due.FieldByName(QStringLiteral("FName")).AsString();
        return names;
    };
    // The leap month's tenth is 1 June 2020; the ordinary fourth month's tenth was 2 May.
    EXPECT_EQ(S(dueOn(QDate(2020, 5, 29))), S(QStringList{QStringLiteral("宝宝-满月(辅助提醒)")}));
    // On 29 April only the source is due: its ordinary tenth, 2 May, is ahead, while the
    // reminder's leap-month tenth is not yet listed.
    EXPECT_EQ(S(dueOn(QDate(2020, 4, 29))), S(QStringList{QStringLiteral("宝宝")}));
}

// Each date becomes one number, year*840 + month*70 + day, so later dates give larger numbers. For
// 15 March 2024: 2024*840 + 3*70 + 15 = 1700385. For lunar 2024 二月初六: 1700160 + 140 + 6 = 1700306.
// Lunar rows use ABS(BMonth), so a leap month ranks with its ordinary month. The comparison is
// strict, so a reminder falling today is not expired.
TEST(ExpiredReminderFilter, ConditionHasTheKeysAsNumbers)
{
    EXPECT_EQ(
        S(ExpiredReminderFilter::condition({1700385, 1700306})),
        "((( FName LIKE '%辅助%') OR ( FName LIKE '%100天%')) AND (((BYear*70*12 + BMonth*70 + BDay) < "
        "1700385 "
        "AND (FGregorian<>0)) OR ((BYear*70*12 + ABS(BMonth)*70 + BDay) < 1700306 AND (FGregorian=0))))");
}

TEST(ExpiredReminderFilter, ListsPassedRemindersOnly)
{
    // 15 March 2024 is lunar 2024 二月初六.
    CommandFixture f(
        {
            Person(QStringLiteral("甲-100天(辅助提醒)"), 2024, 3, 14),          // passed yesterday
            Person(QStringLiteral("乙-满月(辅助提醒)"), 2024, 3, 15),           // today: not yet
            Person(QStringLiteral("丙-半年(辅助提醒)"), 2024, 9, 1),            // ahead
            Person(QStringLiteral("丁辅助"), 2023, 12, 31),                     // passed, named so
            Person(QStringLiteral("戊-满月(辅助提醒)"), 2024, 2, 5, false),     // lunar, passed
            Person(QStringLiteral("己-半年(辅助提醒)"), 2024, 2, 6, false),     // lunar today
            Person(QStringLiteral("庚-九个月(辅助提醒)"), 2023, -2, 20, false), // lunar leap, passed
            Person(QStringLiteral("辛-九个月(辅助提醒)"), 2024, 2, 7, false),   // lunar, ahead
            Person(QStringLiteral("壬"), 1990, 1, 1),                           // ordinary birthday
            Person(QStringLiteral("癸"), 1990, 1, 1, false),                    // ordinary lunar one
        },
        at(2024, 3, 15));
    f.scrolledTo.clear();
    // Filters RecordQuery to the expired reminders and returns the condition it applied; the rows
    // read below come from that filtered query.
    const QString condition = ExpiredReminderFilter::setexpiredaux(f.dm());
    EXPECT_EQ(f.scrolledTo.size(), 2); // the open's own scroll and the one the filter asks for
    // todayKeys is computed from the fixed clock, so here it gives the same two numbers as the
    // worked example above.
    EXPECT_EQ(S(condition), S(ExpiredReminderFilter::condition(AuxiliaryReminderDates::todayKeys())));
    QStringList names;
    // 乙 and 己 fall on today and are equal to the keys rather than below them. 丙 and 辛 are ahead. 壬
    // and 癸 match neither name pattern.
    for (const BirthdayRow& row : BirthdayRowReader(f.dm().RecordQuery).readAll())
        names << row.name;
    // Both lists are sorted, because the query's row order is not part of the check.
    names.sort();
    QStringList expected{QStringLiteral("甲-100天(辅助提醒)"), QStringLiteral("丁辅助"),
                         QStringLiteral("戊-满月(辅助提醒)"), QStringLiteral("庚-九个月(辅助提醒)")};
    expected.sort();
    EXPECT_EQ(S(names), S(expected));
}

struct SexCase
{
    const char* name;
    const char* sex;
};

class SexOfName : public ::testing::TestWithParam<SexCase>
{
};

TEST_P(SexOfName, MaleCharactersFirst)
{
    // Male characters are looked for first, so a name holding both kinds, in either order, gives
    // "男". A name with neither kind, an empty name or a Latin name gives "".
    EXPECT_EQ(S(SexGuess::ofName(QString::fromUtf8(GetParam().name))), GetParam().sex);
}

INSTANTIATE_TEST_SUITE_P(Names, SexOfName,
                         ::testing::Values(SexCase{"王建军", "男"}, SexCase{"李丽", "女"},
                                           SexCase{"军丽", "男"}, SexCase{"丽军", "男"}, SexCase{"张三", ""},
                                           SexCase{"", ""}, SexCase{"昆", "男"}, SexCase{"强", "男"},
                                           SexCase{"娜", "女"}, SexCase{"冰冰", "女"}, SexCase{"Anna", ""}));

TEST(SexGuess, StoresEachGuessAndEndsOnTheFirstRow)
{
    // 张三 has no guess and keeps "女". 李丽's stored "男" is replaced by the guess "女". 赵强's guess
    // matches what is stored. 王军丽 starts with no sex, and its guess is "男".
    CommandFixture f({Person(QStringLiteral("张三"), 1990, 1, 1, true, {}, {}, {}, QStringLiteral("女")),
                      Person(QStringLiteral("王军丽")),
                      Person(QStringLiteral("李丽"), 1990, 1, 1, true, {}, {}, {}, QStringLiteral("男")),
                      Person(QStringLiteral("赵强"), 1990, 1, 1, true, {}, {}, {}, QStringLiteral("男"))},
                     at(2024, 3, 15));
    // Starting from the last row shows that the command moves back to the first row itself.
    f.dm().RecordQuery.Last();
    f.scrolledTo.clear();
    // 2 matches the two rows whose stored sex changes, 王军丽 and 李丽.
    EXPECT_EQ(SexGuess::GuessAll(f.dm()), 2);
    auto sexOf = [&f](const char* name) {
        // Field 9 of stored() is EMail2, the column the guess is written to.
        return S(f.stored(QString::fromUtf8(name)).section(QLatin1Char('|'), 9, 9));
    };
    EXPECT_EQ(sexOf("张三"), "女"); // no guess: kept
    EXPECT_EQ(sexOf("王军丽"), "男");
    EXPECT_EQ(sexOf("李丽"), "女");
    EXPECT_EQ(sexOf("赵强"), "男");
    EXPECT_TRUE(f.dialogs.texts().isEmpty());
    // The panel followed no row on the way, only the first row at the end.
    EXPECT_EQ(S(f.scrolledTo), S(QStringList{QStringLiteral("张三")}));
    EXPECT_EQ(f.dm().RecordQuery.RecNo(), 1);
}

struct EnteredCase
{
    const char* text;
    std::optional<int> points;
};

class EnteredPoints : public ::testing::TestWithParam<EnteredCase>
{
};

TEST_P(EnteredPoints, AreAnIntegerWithASign)
{
    // Spaces around the number are ignored and one sign is allowed. Decimals, Chinese numerals,
    // trailing letters, a doubled sign and anything outside 32-bit int give nullopt.
    EXPECT_EQ(PointsAddition::enteredPoints(QString::fromUtf8(GetParam().text)), GetParam().points)
        << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Points, EnteredPoints,
                         ::testing::Values(EnteredCase{"30", 30}, EnteredCase{"-10", -10},
                                           EnteredCase{"+7", 7}, EnteredCase{"0", 0}, EnteredCase{" 12 ", 12},
                                           EnteredCase{"", std::nullopt}, EnteredCase{"1.5", std::nullopt},
                                           EnteredCase{"十", std::nullopt}, EnteredCase{"12a", std::nullopt},
                                           EnteredCase{"2147483647", 2147483647},
                                           EnteredCase{"2147483648", std::nullopt},
                                           EnteredCase{"-2147483648", -2147483647 - 1},
                                           EnteredCase{"--1", std::nullopt}));

struct SumCase
{
    const char* title;
    QString total;
    int points;
    QString note;
    QString newTotal;
    QString newNote;
    QString error;
};

void PrintTo(const SumCase& c, std::ostream* out)
{
    *out << c.title;
}

class PointsSum : public ::testing::TestWithParam<SumCase>
{
};

TEST_P(PointsSum, AddsToTheTotalAndWritesTheHistory)
{
    const SumCase& c = GetParam();
    // The time is fixed at 9:07, and the history line writes it without zero padding, as "2024-3-5
    // 9:7".
    const PointsAddition::Result r = PointsAddition::add(c.total, c.points, c.note, at(2024, 3, 5, 9, 7));
    EXPECT_EQ(S(r.error), S(c.error));
    EXPECT_EQ(S(r.total), S(c.newTotal));
    EXPECT_EQ(S(r.note), S(c.newNote));
}

// An empty total counts as 0, and a total may go below zero. The history line follows the note
// after "\r\n". A note that already ends in "\r\n" gets no second break, and an empty note gets no
// break at all. When the total is not a number, or the sum leaves the 32-bit range, the total and
// note come back empty with an error text.
INSTANTIATE_TEST_SUITE_P(
    Points, PointsSum,
    ::testing::Values(
        SumCase{"30 on an empty total", QString(), 30, QString(), QStringLiteral("30"),
                QStringLiteral("2024-3-5 9:7 消费30分"), QString()},
        SumCase{"minus 10", QStringLiteral("25"), -10, QStringLiteral("老客户"), QStringLiteral("15"),
                QStringLiteral("老客户\r\n2024-3-5 9:7 消费-10分"), QString()},
        SumCase{"zero is a history line too", QStringLiteral("8"), 0, QStringLiteral("a\r\n"),
                QStringLiteral("8"), QStringLiteral("a\r\n2024-3-5 9:7 消费0分"), QString()},
        SumCase{"below zero", QStringLiteral("5"), -10, QString(), QStringLiteral("-5"),
                QStringLiteral("2024-3-5 9:7 消费-10分"), QString()},
        SumCase{"a total that is no number", QStringLiteral("abc"), 30, QStringLiteral("n"), QString(),
                QString(), QStringLiteral("总积分“abc”不是有效的整数，积分没有增添。")},
        SumCase{"a sum beyond 32 bits", QStringLiteral("2147483600"), 100, QStringLiteral("n"), QString(),
                QString(), QStringLiteral("总积分加上100分超出了允许的范围，积分没有增添。")},
        SumCase{"a sum below 32 bits", QStringLiteral("-2147483600"), -100, QString(), QString(), QString(),
                QStringLiteral("总积分加上-100分超出了允许的范围，积分没有增添。")}),
    [](const ::testing::TestParamInfo<SumCase>& testParam) { return testName(testParam.param.title); });

} // namespace
