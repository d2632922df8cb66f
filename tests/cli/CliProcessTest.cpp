/*
 * Runs the built command-line program as a child process against a temporary database written from
 * the template, and checks exit code, standard output and standard error word for word.
 * Parameterised suites cover the due listing on fixed dates in JSON, the answers to an import
 * conflict, export formats chosen by option or extension, and refused command lines. Single tests
 * cover missing, encrypted and locked databases, files that are no record files, an insert the
 * database refuses, unwritable targets and keyword search. Two tests read or write the stored
 * settings, and the one that writes them puts them back.
 */
#include "../database/DbTestSupport.h"
#include "common/database/TADOConnection.h"
#include "common/database/TemplateDatabase.h"
#include "common/exchange/RecordFileWriter.h"
#include "common/settings/TAppSettings.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ProcessRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Waits up to two minutes. A failed start, a timeout or a crash returns exitCode -1 and empty
// output, so each exit-code expectation fails instead of the test hanging.
ProcessRun brivano(const QStringList& arguments)
{
    QProcess p;
    p.start(QStringLiteral(BRIVANO_BIN_DIR "/brivano"), arguments);
    ProcessRun r;
    if (!p.waitForStarted() || !p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// An ASSERT failure here returns from this helper only; the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Builds the SQL by plain substitution without quoting, so a name or phone must not contain a
// single quote. A negative month, as in -2 or -4, is how the rows of the leap-month cases are
// stored; accountvalue is always 0.
QString insert(const QString& name, int year, int month, int day, bool gregorian, const QString& phone = {})
{
    return QStringLiteral("INSERT INTO BirthDay(FName,BYear,BMonth,BDay,FGregorian,TelNum1,accountvalue) "
                          "VALUES('%1',%2,%3,%4,%5,'%6',0)")
        .arg(name)
        .arg(year)
        .arg(month)
        .arg(day)
        .arg(gregorian ? 1 : 0)
        .arg(phone);
}

class CliProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The temporary folder goes with the fixture, so each test gets a fresh database.
        ASSERT_TRUE(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("Brivnote.Dat"));
        DbTestSupport::writeTemplate(m_db);
    }
    QString path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }
    void people(const QStringList& inserts) { DbTestSupport::exec(m_db, inserts); }
    QString count() const
    {
        // The count comes back as text and is compared with strings such as "0".
        return DbTestSupport::scalar(m_db, QStringLiteral("SELECT count(*) FROM BirthDay"));
    }

    QTemporaryDir m_dir;
    QString m_db;
};

// ---- due --json on fixed days ----------------------------------------------------------

struct DuePerson
{
    const char* name;
    // toString gives "" for a null value, so "" matches the absent observed date.
    const char* observed; // "" for none (JSON null)
    // toInt(-1) gives -1 for null or a missing key, so -1 stands for none here and in age.
    int daysLeft;         // -1 for none
    bool today;
    int age; // -1 for none
};

struct DueCase
{
    const char* title;
    const char* date;
    int days;
    // Compared index by index, so the order is part of what is checked.
    std::vector<DuePerson> expected; // today's first, then by observed day
};

// The people of every case; the calendar facts are the published ones: lunar new year on
// 10 February 2024 and 29 January 2025, the leap second month of 2023 from 22 March 2023,
// 2020's leap fourth month from 23 May 2020, and no leap fourth month in 2024.
const QStringList kPeople = {
    insert(QStringLiteral("正月初一"), 1980, 1, 1, false),
    insert(QStringLiteral("二月九日"), 1990, 2, 9, true),
    insert(QStringLiteral("二月八日"), 2000, 2, 8, true),
    insert(QStringLiteral("闰年生"), 1988, 2, 29, true),
    insert(QStringLiteral("闰二月初一"), 2004, -2, 1, false),
    insert(QStringLiteral("闰四月初一"), 2020, -4, 1, false),
    insert(QStringLiteral("元月二日"), 1999, 1, 2, true),
    insert(QStringLiteral("坏日期"), 1990, 4, 31, true), // no year has it: kept beside 30 April, marked
};

class DueJson : public CliProcess, public ::testing::WithParamInterface<DueCase>
{
};

TEST_P(DueJson, ListsTheObservedBirthdaysOfTheWindow)
{
    people(kPeople);
    const DueCase& c = GetParam();
    const ProcessRun r =
        brivano({QStringLiteral("due"), QStringLiteral("--database"), m_db, QStringLiteral("--date"),
                 QString::fromLatin1(c.date), QStringLiteral("--days"), QString::number(c.days),
                 QStringLiteral("--json")});
    // Standard error is attached to the failure so a refused run explains itself.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, QString());
    QJsonParseError error{};
    const QJsonObject root = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
    // The program must echo back the date and window it was given.
    EXPECT_EQ(root.value(QStringLiteral("date")).toString(), QString::fromLatin1(c.date));
    EXPECT_EQ(root.value(QStringLiteral("days")).toInt(), c.days);
    const QJsonArray found = root.value(QStringLiteral("people")).toArray();
    // The count is asserted before the loop reads the expected people by position.
    ASSERT_EQ(found.size(), qsizetype(c.expected.size())) << r.out.toStdString();
    for (qsizetype i = 0; i < found.size(); ++i) {
        const QJsonObject p = found[i].toObject();
        const DuePerson& e = c.expected[size_t(i)];
        EXPECT_EQ(p.value(QStringLiteral("name")).toString(), QString::fromUtf8(e.name));
        EXPECT_EQ(p.value(QStringLiteral("observed")).toString(), QString::fromLatin1(e.observed)) << e.name;
        EXPECT_EQ(p.value(QStringLiteral("days_left")).toInt(-1), e.daysLeft) << e.name;
        EXPECT_EQ(p.value(QStringLiteral("today")).toBool(), e.today) << e.name;
        EXPECT_EQ(p.value(QStringLiteral("age")).toInt(-1), e.age) << e.name;
    }
}

// Ages in these cases are the observed year minus the birth year: on 8 February 2024 the 2000
// birthday gives 24 and the 1990 one 34, one day left. Across the new year the 1999 birthday is
// observed on 2 January 2025, three days after 30 December, at 26. The leap-month birthday of 2020
// falls in an ordinary fourth month in 2024, at 4. The impossible 31 April date shows with a
// marker after the name and no observed day, days left or age. A window with nobody gives an empty
// list.
INSTANTIATE_TEST_SUITE_P(
    FixedDays, DueJson,
    ::testing::Values(
        DueCase{"todayThenComingByDay",
                "2024-02-08",
                5,
                {{"二月八日", "2024-02-08", 0, true, 24},
                 {"二月九日", "2024-02-09", 1, false, 34},
                 {"正月初一", "2024-02-10", 2, false, 44}}},
        DueCase{"leapDayKeptOnTheTwentyEighth", "2023-02-27", 1, {{"闰年生", "2023-02-28", 1, false, 35}}},
        DueCase{"leapMonthInItsYear", "2023-03-20", 3, {{"闰二月初一", "2023-03-22", 2, false, 19}}},
        DueCase{"leapMonthMissingKeptInTheOrdinaryMonth",
                "2024-05-06",
                3,
                {{"闰四月初一", "2024-05-08", 2, false, 4}}},
        DueCase{"acrossNewYear", "2024-12-30", 5, {{"元月二日", "2025-01-02", 3, false, 26}}},
        DueCase{"damagedDateMarkedWithoutADay", "2024-04-29", 2, {{"坏日期[数据异常]", "", -1, false, -1}}},
        DueCase{"nobody", "2024-07-01", 5, {}}),
    [](const ::testing::TestParamInfo<DueCase>& testParam) { return std::string(testParam.param.title); });

TEST_F(CliProcess, DueTextIsTheReminderPagesWording)
{
    people(kPeople);
    const ProcessRun r =
        brivano({QStringLiteral("due"), QStringLiteral("--database"), m_db, QStringLiteral("--date"),
                 QStringLiteral("2024-02-08"), QStringLiteral("--days"), QStringLiteral("1")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // With a one-day window the text holds today's block and the upcoming block; the 10 February
    // birthday, two days off, stays out.
    EXPECT_EQ(r.out, QStringLiteral("今日寿星\n二月八日    (24岁,2月8日)\n\n最近生日榜\n"
                                    "二月九日    (34岁,2月9日－还剩1天)\n"));
    const ProcessRun none =
        brivano({QStringLiteral("due"), QStringLiteral("--database"), m_db, QStringLiteral("--date"),
                 QStringLiteral("2024-07-01"), QStringLiteral("--days"), QStringLiteral("1")});
    // An empty window prints a single line.
    EXPECT_EQ(none.out, QStringLiteral("最近没有人过生日！\n"));
}

// ---- opening the database ---------------------------------------------------------------

TEST_F(CliProcess, MissingDatabaseSaysSoAndFails)
{
    const QString missing = path("nowhere.dat");
    const ProcessRun r = brivano({QStringLiteral("list"), QStringLiteral("--database"), missing});
    // Exit 3 with nothing on standard output, and the missing path stays missing afterwards.
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.err, QStringLiteral("数据库文件不存在：%1\n").arg(missing));
    EXPECT_EQ(r.out, QString());
    EXPECT_FALSE(QFile::exists(missing)) << "a missing database is never created";
}

TEST_F(CliProcess, PasswordComesFromTheFileTheSettingsNeverTheCommandLine)
{
    people({insert(QStringLiteral("密友"), 1990, 3, 12, true)});
    const QString secret = path("secret.dat");
    // An encrypted copy of the database, opened only with the right password.
    DbTestSupport::encryptCopy(m_db, secret, QStringLiteral("对的密码"));
    writeFile(path("right"), QStringLiteral("对的密码\n").toUtf8());
    writeFile(path("wrong"), QByteArrayLiteral("wrong\n"));

    const ProcessRun wrong = brivano({QStringLiteral("list"), QStringLiteral("--database"), secret,
                                      QStringLiteral("--password-file"), path("wrong")});
    // A wrong password from the file gives exit 4 and nothing on standard output.
    EXPECT_EQ(wrong.exitCode, 4);
    EXPECT_EQ(wrong.err, QStringLiteral("数据库密码错误：%1\n").arg(secret));
    EXPECT_EQ(wrong.out, QString());

    const ProcessRun right = brivano({QStringLiteral("list"), QStringLiteral("--database"), secret,
                                      QStringLiteral("--password-file"), path("right")});
    EXPECT_EQ(right.exitCode, 0) << right.err.toStdString();
    // Tab-separated: the name, the date and three empty fields.
    EXPECT_EQ(right.out, QStringLiteral("密友\t1990-03-12\t\t\t\n"));

    // No stored password and no terminal: refused.
    const ProcessRun noPassword = brivano({QStringLiteral("list"), QStringLiteral("--database"), secret});
    EXPECT_EQ(noPassword.exitCode, 4);

    // Stored as the programs store it, the settings' password opens the file.
    {
        // Written through the same settings class, so the run without options takes both the
        // database and its password from them.
        TAppSettings settings;
        settings.ReadFromRegistry();
        settings.psw = QStringLiteral("对的密码");
        settings.DBFileName = secret;
        settings.WriteToRegistry();
    }
    const ProcessRun stored = brivano({QStringLiteral("list")});
    EXPECT_EQ(stored.exitCode, 0) << stored.err.toStdString();
    EXPECT_EQ(stored.out, right.out);
    {
        // Puts back an empty password and the default database so later tests see the usual
        // settings.
        TAppSettings settings;
        settings.ReadFromRegistry();
        settings.psw.clear();
        settings.DBFileName = TAppSettings::defaultDBFileName();
        settings.WriteToRegistry();
    }

    // Both forms, with a separate value and with "=", exit 2 with the same message.
    for (const QString& option : {QStringLiteral("--password"), QStringLiteral("--password=对的密码")}) {
        const ProcessRun refused = brivano({QStringLiteral("list"), QStringLiteral("--database"), secret,
                                            option, QStringLiteral("对的密码")});
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_EQ(refused.err,
                  QStringLiteral("密码不能写在命令行上：请用--password-file指定密码文件，或在终端输入。\n"));
    }
}

TEST_F(CliProcess, LockedDatabaseIsReportedAfterTheWait)
{
    TADOConnection holder;
    holder.Open(m_db, QString());
    // The exclusive transaction stays open for the whole run and is rolled back only afterwards.
    holder.Execute(QStringLiteral("BEGIN EXCLUSIVE"));
    const ProcessRun r = brivano({QStringLiteral("due"), QStringLiteral("--database"), m_db,
                                  QStringLiteral("--wait"), QStringLiteral("0")});
    holder.RollbackTrans();
    // With --wait 0 the busy database is reported as exit 5 and nothing is printed.
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_EQ(r.err, QStringLiteral("数据库正被其他程序使用，请稍后再试：%1\n").arg(m_db));
    EXPECT_EQ(r.out, QString());
}

// ---- import -------------------------------------------------------------------------------

TEST_F(CliProcess, ImportOfAFileThatIsNoRecordFileStoresNothing)
{
    const QString notRecords = path("picture.ntd");
    // A file of another kind: import exits 6 and stores nobody. A missing file also exits 6, with
    // its own message.
    writeFile(notRecords, QByteArrayLiteral("\x89PNG\r\n\x1a\nnot a record\r\n"));
    const ProcessRun r = brivano({QStringLiteral("import"), notRecords, QStringLiteral("--database"), m_db});
    EXPECT_EQ(r.exitCode, 6);
    EXPECT_EQ(r.err, QStringLiteral("文件中没有生日记录，它可能不是生日记录文件：%1\n").arg(notRecords));
    EXPECT_EQ(count(), QStringLiteral("0"));

    const ProcessRun missing =
        brivano({QStringLiteral("import"), path("none.ntd"), QStringLiteral("--database"), m_db});
    EXPECT_EQ(missing.exitCode, 6);
    EXPECT_EQ(missing.err, QStringLiteral("要导入的文件不存在：%1\n").arg(path("none.ntd")));
}

struct ConflictCase
{
    // An empty string passes no --on-conflict option, which the test checks with *option.
    const char* option; // empty: the default
    int exitCode;
    const char* storedPhones; // the phones of 张三 after the import, in key order
};

class ImportConflict : public CliProcess, public ::testing::WithParamInterface<ConflictCase>
{
};

// The file holds 张三 with the stored birthday but a new phone (a conflict) and a new
// person; the option answers the conflict.
TEST_P(ImportConflict, TheOptionAnswersEveryConflict)
{
    people({insert(QStringLiteral("张三"), 1990, 3, 12, true, QStringLiteral("111"))});
    // The file's first person matches the stored name and birthday but has phone 222 where 111 is
    // stored; the second person is new.
    BirthdayRow zhang;
    zhang.name = QStringLiteral("张三");
    zhang.year = 1990;
    zhang.month = 3;
    zhang.day = 12;
    zhang.gregorian = true;
    zhang.telNum1 = QStringLiteral("222");
    zhang.accountValue = QStringLiteral("0");
    BirthdayRow wang = zhang;
    wang.name = QStringLiteral("王五");
    QString message;
    ASSERT_TRUE(WriteRecordRows({zhang, wang}, path("in.ntd"), message, false));

    QStringList args = {QStringLiteral("import"), path("in.ntd"), QStringLiteral("--database"), m_db};
    if (*GetParam().option)
        args += {QStringLiteral("--on-conflict"), QString::fromLatin1(GetParam().option)};
    const ProcessRun r = brivano(args);
    EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.err.toStdString();
    // The phones of every row with that name, in IID order: "111,222" after add means the stored
    // row stayed and a new one was added.
    EXPECT_EQ(DbTestSupport::scalar(m_db, QStringLiteral("SELECT group_concat(TelNum1, ',') FROM "
                                                         "(SELECT TelNum1 FROM BirthDay WHERE FName='张三' "
                                                         "ORDER BY IID)")),
              QString::fromLatin1(GetParam().storedPhones));
    EXPECT_EQ(DbTestSupport::scalar(m_db, QStringLiteral("SELECT count(*) FROM BirthDay WHERE FName='王五'")),
              QStringLiteral("1"));

    // The same file again: everything is there already, nothing is stored.
    const ProcessRun again = brivano({QStringLiteral("import"), path("in.ntd"), QStringLiteral("--database"),
                                      m_db, QStringLiteral("--on-conflict"), QStringLiteral("skip")});
    // Every person of the file now exists, and a run that stores nothing exits 1.
    EXPECT_EQ(again.exitCode, 1) << again.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Answers, ImportConflict,
                         ::testing::Values(ConflictCase{"", 0, "111"}, ConflictCase{"skip", 0, "111"},
                                           ConflictCase{"replace", 0, "222"},
                                           ConflictCase{"add", 0, "111,222"}),
                         [](const ::testing::TestParamInfo<ConflictCase>& testParam) {
                             // The case with no option is named "default".
                             return *testParam.param.option ? std::string(testParam.param.option)
                                                            : std::string("default");
                         });

// A person the database refuses ends the import there: the people before it stay, the run
// says so, and the settings still name their own database (the windowed programs' repair
// would reopen the file through them and store them).
TEST_F(CliProcess, AStoreTheDatabaseRefusesEndsTheImportAndLeavesTheSettingsAlone)
{
    // The trigger aborts any insert of the second of the three names, so the import stops there
    // with exit 8; the first row stays and the third is never stored.
    DbTestSupport::exec(
        m_db, {QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON BirthDay WHEN NEW.FName='王五' "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END")});
    QList<BirthdayRow> rows;
    for (const char* name : {"李四", "王五", "赵六"}) {
        BirthdayRow r;
        r.name = QString::fromUtf8(name);
        r.year = 1990;
        r.month = 3;
        r.day = 12;
        r.gregorian = true;
        r.accountValue = QStringLiteral("0");
        rows += r;
    }
    QString message;
    ASSERT_TRUE(WriteRecordRows(rows, path("in.ntd"), message, false));
    // Read before the import so the stored database name can be compared afterwards.
    TAppSettings before;
    before.ReadFromRegistry();

    const ProcessRun r =
        brivano({QStringLiteral("import"), path("in.ntd"), QStringLiteral("--database"), m_db});
    EXPECT_EQ(r.exitCode, 8);
    EXPECT_EQ(r.err, QStringLiteral("导入王五的记录失败，继续导入其它生日记录吗?\n"
                                    "哈哈哈，恭喜恭喜！导入成功！一共导入1个人的生日记录\n"));
    EXPECT_EQ(DbTestSupport::scalar(m_db, QStringLiteral("SELECT group_concat(FName, ',') FROM BirthDay")),
              QStringLiteral("李四"));
    TAppSettings after;
    after.ReadFromRegistry();
    EXPECT_EQ(after.DBFileName, before.DBFileName);
}

// ---- writing files ------------------------------------------------------------------------

TEST_F(CliProcess, UnwritableTargetFailsAndLeavesNothingBehind)
{
    people({insert(QStringLiteral("张三"), 1990, 3, 12, true, QStringLiteral("111"))});
    // A file where a folder should be refuses every user, root included.
    const QString blocker = path("blocker");
    writeFile(blocker, QByteArrayLiteral("x"));
    for (const char* command : {"export", "phones"}) {
        const QString target = blocker + QStringLiteral("/out.ntd");
        const ProcessRun r =
            brivano({QString::fromLatin1(command), target, QStringLiteral("--database"), m_db});
        EXPECT_EQ(r.exitCode, 7) << command;
        EXPECT_EQ(r.err, QStringLiteral("不好意思，创建文件“%1”失败！\n").arg(target)) << command;
    }
    QStringList left = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("Brivnote.Dat"), QStringLiteral("blocker")}));
}

TEST_F(CliProcess, ExportWritesTheRecordFileTheImportReads)
{
    people({insert(QStringLiteral("张三"), 1990, 3, 12, true, QStringLiteral("111"))});
    const ProcessRun r =
        brivano({QStringLiteral("export"), path("all.ntd"), QStringLiteral("--database"), m_db});
    // Exported, then imported into a fresh template database, name and phone come back together.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, QStringLiteral("导出完成！一共导出1个人的生日记录\n"));
    const QString other = path("other.dat");
    DbTestSupport::writeTemplate(other);
    const ProcessRun back =
        brivano({QStringLiteral("import"), path("all.ntd"), QStringLiteral("--database"), other});
    EXPECT_EQ(back.exitCode, 0) << back.err.toStdString();
    EXPECT_EQ(DbTestSupport::scalar(other, QStringLiteral("SELECT FName||TelNum1 FROM BirthDay")),
              QStringLiteral("张三111"));
}

struct ExportCase
{
    const char* file;
    QStringList options;
    QString message;
    QByteArray firstLine;
};

class ExportFormat : public CliProcess, public ::testing::WithParamInterface<ExportCase>
{
};

TEST_P(ExportFormat, TheFormatFollowsTheOptionOrTheExtension)
{
    people({insert(QStringLiteral("张三"), 1990, 3, 12, true, QStringLiteral("111")),
            insert(QStringLiteral("李四"), 1985, -6, 10, false)});
    const QString target = path(GetParam().file);
    const ProcessRun r =
        brivano(QStringList{QStringLiteral("export"), target, QStringLiteral("--database"), m_db} +
                GetParam().options);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, GetParam().message);
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Compared as raw bytes, so the file's first line is checked in exactly the encoding it was
    // written in.
    EXPECT_EQ(written.readLine(), GetParam().firstLine);
}

// The .vcf case takes its format from the extension, the .txt case from --format, which wins over
// the extension; the .ics case passes --years 3 and its message counts both people and calendar
// events.
INSTANTIATE_TEST_SUITE_P(
    Formats, ExportFormat,
    ::testing::Values(
        ExportCase{"people.vcf", {}, QStringLiteral("导出完成！一共导出2个联系人\n"), "BEGIN:VCARD\r\n"},
        ExportCase{"people.ics",
                   {QStringLiteral("--years"), QStringLiteral("3")},
                   QStringLiteral("导出完成！一共导出2个人的生日，共4个日历事件\n"),
                   "BEGIN:VCALENDAR\r\n"},
        ExportCase{"people.txt",
                   {QStringLiteral("--format"), QStringLiteral("vcf")},
                   QStringLiteral("导出完成！一共导出2个联系人\n"),
                   "BEGIN:VCARD\r\n"},
        ExportCase{"people.csv",
                   {},
                   QStringLiteral("导出完成！一共导出2个人的生日记录\n"),
                   "\xd5\xc5\xc8\xfd,1990-03-12,,True,111,,,,,0,\r\n"}),
    [](const ::testing::TestParamInfo<ExportCase>& testParam) {
        // Dots become underscores because a test name may hold only letters, digits and
        // underscores.
        return QString::fromLatin1(testParam.param.file)
                   .replace(QLatin1Char('.'), QLatin1Char('_'))
                   .toStdString() +
               (testParam.param.options.isEmpty() ? "" : "_withOptions");
    });

TEST_F(CliProcess, ListSearchIsTheManagersKeywordSearch)
{
    // A search for "50%" takes the % literally: the 500 name is not found, while a phone
    // containing "50%" is, and the output keeps that order.
    people({insert(QStringLiteral("打折50%"), 1990, 3, 12, true),
            insert(QStringLiteral("打折500"), 1990, 3, 12, true),
            insert(QStringLiteral("无关"), 1990, 3, 12, true, QStringLiteral("13950%"))});
    const ProcessRun r =
        brivano({QStringLiteral("list"), QStringLiteral("--database"), m_db, QStringLiteral("--search"),
                 QStringLiteral("50%"), QStringLiteral("--json")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray found = QJsonDocument::fromJson(r.out.toUtf8()).array();
    QStringList names;
    for (const QJsonValue& v : found)
        names += v.toObject().value(QStringLiteral("name")).toString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("打折50%"), QStringLiteral("无关")}));
}

struct UsageCase
{
    const char* title;
    QStringList arguments;
    QString error;
};

// Not derived from CliProcess: these runs need no database.
class Usage : public ::testing::TestWithParam<UsageCase>
{
};

TEST_P(Usage, WrongCommandLinesAreRefusedWithTheirReason)
{
    const ProcessRun r = brivano(GetParam().arguments);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, GetParam().error);
    EXPECT_EQ(r.out, QString());
}

// Each case exits 2 with its reason and prints nothing on standard output: an unknown command, 29
// February in 2023, an option of another command, import without a file, and an answer
// --on-conflict does not take.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, Usage,
    ::testing::Values(UsageCase{"unknownCommand",
                                {QStringLiteral("show")},
                                QStringLiteral("未知的命令：show（brivano --help 显示用法）\n")},
                      UsageCase{
                          "badDate",
                          {QStringLiteral("due"), QStringLiteral("--date"), QStringLiteral("2023-02-29")},
                          QStringLiteral("选项--date的取值无效：2023-02-29\n")},
                      UsageCase{"optionOfAnotherCommand",
                                {QStringLiteral("due"), QStringLiteral("--csv")},
                                QStringLiteral("选项--csv不能用于这个命令\n")},
                      UsageCase{"importWithoutFile",
                                {QStringLiteral("import")},
                                QStringLiteral("缺少文件名（brivano --help 显示用法）\n")},
                      UsageCase{"badConflictAnswer",
                                {QStringLiteral("import"), QStringLiteral("a.ntd"),
                                 QStringLiteral("--on-conflict"), QStringLiteral("ask")},
                                QStringLiteral("选项--on-conflict的取值无效：ask\n")}),
    [](const ::testing::TestParamInfo<UsageCase>& testParam) { return std::string(testParam.param.title); });

} // namespace
