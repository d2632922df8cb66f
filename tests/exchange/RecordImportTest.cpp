/*
 * Runs RecordImport end to end against a real database copied from the template into a temporary
 * folder. A typical case seeds rows with store, writes an import file with file, runs import, and
 * then checks the Outcome counters, the rows read back by stored and the texts the scripted
 * dialogs recorded. The conflict callback handed to RecordImport logs each question into m_asked
 * and answers from m_choices in order. SetUp must have written and loaded the database before any
 * case touches m_dm. Cases that loop over inputs reset the table, the dialogs and m_asked on each
 * pass because they share one fixture.
 */
#include "common/exchange/RecordImport.h"

#include "ExchangeTestSupport.h"
#include "common/database/TDM1.h"
#include "common/database/TemplateDatabase.h"
#include "common/dialogs/Dialogs.h"
#include "common/exchange/ImportTexts.h"
#include "common/exchange/RecordFileReader.h"
#include "common/exchange/RecordFileWriter.h"
#include "common/exchange/RecordLineCodec.h"
#include "common/settings/TAppSettings.h"

#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Builds a Gregorian row with an account value of "0". Phone, note and card default to empty, so a
// row with only a name and a date reads back from stored() as "name y-m-d  ", with two trailing
// spaces.
BirthdayRow row(const QString& name, int year, int month, int day, const QString& phone = {},
                const QString& note = {}, const QString& card = {})
{
    BirthdayRow r;
    r.name = name;
    r.year = year;
    r.month = month;
    r.day = day;
    r.gregorian = true;
    r.telNum1 = phone;
    r.caption = note;
    r.cardNum = card;
    r.accountValue = QStringLiteral("0");
    return r;
}

// A data module opened as the manager opens it, on a fresh database, with scripted dialogs
// and a scripted conflict dialog.
class RecordImportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The database file lives in this fixture's temporary folder, so every case starts from a
        // fresh template copy; the write has to succeed before LoadDB opens it.
        m_settings.DBFileName = m_dir.filePath(QStringLiteral("Brivnote.Dat"));
        ASSERT_TRUE(writeBytes(m_settings.DBFileName, TemplateDatabase().toByteArray()));
        ASSERT_TRUE(m_dm.LoadDB(QString(), QString()));
        // Clearing here drops anything recorded while the database was loaded, so texts() holds
        // only what the import itself showed.
        m_dialogs.clear();
    }

    // Inserts rows straight through SQL rather than through the import, so they act as the
    // existing records that an import compares against. The Gregorian flag is stored as -1 for
    // true and 0 for false, and the account value is always 0. Year, month and day are
    // dereferenced, so every row passed here must have them set.
    void store(const QList<BirthdayRow>& rows)
    {
        for (const BirthdayRow& r : rows) {
            m_dm.TotalADOConnection.Execute(
                QStringLiteral(
                    "INSERT INTO BirthDay(FName,BYear,BMonth,BDay,FGregorian,TelNum1,FCaption,cardnum,"
                    "accountvalue) VALUES(?,?,?,?,?,?,?,?,0)"),
                {{QString(), r.name},
                 {QString(), *r.year},
                 {QString(), *r.month},
                 {QString(), *r.day},
                 {QString(), r.gregorian ? -1 : 0},
                 {QString(), r.telNum1},
                 {QString(), r.caption},
                 {QString(), r.cardNum}});
        }
    }

    // Always writes to in.ntd or in.csv in the same folder, so a later call overwrites the earlier
    // file. A failed write is an EXPECT, so the case still goes on with the path.
    QString file(const QList<BirthdayRow>& rows, bool csv = false)
    {
        const QString path = m_dir.filePath(csv ? QStringLiteral("in.csv") : QStringLiteral("in.ntd"));
        QString message;
        EXPECT_TRUE(WriteRecordRows(rows, path, message, csv));
        return path;
    }

    // Every stored row as "name year-month-day phone note", in the order stored.
    QStringList stored()
    {
        TADOQuery q(&m_dm.TotalADOConnection);
        // Ordering by IID gives insertion order. An appended record therefore follows the one it
        // conflicted with, and a replaced record keeps its place. An empty phone or note still
        // leaves its separating space, as in "张三 1990-5-7 138 ".
        q.SQL = QStringLiteral("select * from BirthDay order by IID");
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next()) {
            out += q.FieldByName(QStringLiteral("FName")).AsString() + u' ' +
                   q.FieldByName(QStringLiteral("BYear")).AsString() + u'-' +
                   q.FieldByName(QStringLiteral("BMonth")).AsString() + u'-' +
                   q.FieldByName(QStringLiteral("BDay")).AsString() + u' ' +
                   q.FieldByName(QStringLiteral("TelNum1")).AsString() + u' ' +
                   q.FieldByName(QStringLiteral("FCaption")).AsString();
        }
        return out;
    }

    // A new RecordImport is built on every call, so a remembered choice lasts for one run only.
    // The callback records "existing name/existing phone>incoming phone". It then takes the next
    // scripted pair; once the list is empty it answers rcrIngnore without ticking remember.
    RecordImport::Outcome import(const QString& path)
    {
        RecordImport run(m_dm, [this](const TPersonInfoRecord& existing, const TPersonInfoRecord& incoming,
                                      bool& remember) {
            m_asked.append(existing.FName + u'/' + existing.TelNum1 + u'>' + incoming.TelNum1);
            const auto [choice, tick] =
                m_choices.isEmpty() ? qMakePair(rcrIngnore, false) : m_choices.takeFirst();
            remember = tick;
            return choice;
        });
        return run.run(path);
    }

    QTemporaryDir m_dir;
    TAppSettings m_settings;
    TDM1 m_dm{m_settings};
    ScriptedDialogs m_dialogs;
    QList<QPair<TReplaceRecordConfirmResult, bool>> m_choices;
    QStringList m_asked;
};

TEST_F(RecordImportTest, NewPeopleAreAddedAndCounted)
{
    // The database starts empty, so the single row is stored without any question, and the success
    // text carries the count 1.
    const auto outcome = import(file({row(QStringLiteral("张三"), 1990, 5, 7, QStringLiteral("138"))}));
    EXPECT_EQ(outcome.stored, 1);
    EXPECT_EQ(stored(), QStringList{QStringLiteral("张三 1990-5-7 138 ")});
    EXPECT_EQ(m_dialogs.texts(),
              QStringList{QStringLiteral("哈哈哈，恭喜恭喜！导入成功！一共导入1个人的生日记录")});
    EXPECT_TRUE(m_asked.isEmpty());
}

TEST_F(RecordImportTest, ReimportingStoresNothingAndListsTenNamesThenDots)
{
    QList<BirthdayRow> rows;
    // Forty people whose months cycle through 1–12 and days through 1–28. The same rows are stored
    // first and then imported, so every incoming record is identical to one already there.
    for (int i = 0; i < 40; ++i)
        rows += row(QStringLiteral("人%1").arg(i), 1980, 1 + i % 12, 1 + i % 28);
    store(rows);
    const auto outcome = import(file(rows));
    EXPECT_EQ(outcome.stored, 0);
    // The second dialog names only the first ten people, each followed by "\r", and then 22 dots;
    // the other 30 duplicates go unnamed.
    QString list = QStringLiteral("以下人员存在相同记录：\r");
    for (int i = 0; i < 10; ++i)
        list += QStringLiteral("人%1\r").arg(i);
    list += QString(22, u'.');
    EXPECT_EQ(m_dialogs.texts(), (QStringList{ImportTexts::nothingStoredAllIdentical(), list}));
    EXPECT_EQ(ImportTexts::nothingStoredAllIdentical(),
              QStringLiteral("哈哈哈！导入的记录已经存在并且都是相同的，所以一条都没有导入！"));
    // Still 40 rows, so no duplicate was added.
    EXPECT_EQ(stored().size(), 40);
}

TEST_F(RecordImportTest, ConflictChoicesDecideWhatIsStored)
{
    // Each case starts from one stored 张三 with phone 138 and note 旧, then imports the same person
    // with 139 and 新. Replace overwrites both the phone and the note. Merge takes the new phone
    // and joins the notes, old first. Append keeps both rows. Ignore and cancel leave the old row
    // alone and report that nothing was imported.
    struct Case
    {
        TReplaceRecordConfirmResult choice;
        QStringList after;
        QString firstMessage;
    };
    const QString imported1 = QStringLiteral("哈哈哈，恭喜恭喜！导入成功！一共导入1个人的生日记录");
    const QList<Case> cases = {
        {rcrReplace, {QStringLiteral("张三 1990-5-7 139 新")}, imported1},
        {rcrMerge, {QStringLiteral("张三 1990-5-7 139 旧新")}, imported1},
        {rcrAppendNew,
         {QStringLiteral("张三 1990-5-7 138 旧"), QStringLiteral("张三 1990-5-7 139 新")},
         imported1},
        {rcrIngnore, {QStringLiteral("张三 1990-5-7 138 旧")}, QStringLiteral("啊！一条都没有导入！")},
        {rcrCancel, {QStringLiteral("张三 1990-5-7 138 旧")}, QStringLiteral("啊！一条都没有导入！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.choice));
        // The loop shares one fixture, so the table, the dialogs, the question log and the answers
        // are all reset before each choice.
        m_dm.TotalADOConnection.Execute(QStringLiteral("delete from BirthDay"));
        m_dialogs.clear();
        m_asked.clear();
        store({row(QStringLiteral("张三"), 1990, 5, 7, QStringLiteral("138"), QStringLiteral("旧"))});
        m_choices = {{c.choice, false}};
        import(file({row(QStringLiteral("张三"), 1990, 5, 7, QStringLiteral("139"), QStringLiteral("新"))}));
        // Exactly one question is asked, and it shows the stored phone 138 against the incoming
        // 139.
        EXPECT_EQ(m_asked, QStringList{QStringLiteral("张三/138>139")});
        EXPECT_EQ(stored(), c.after);
        EXPECT_EQ(m_dialogs.texts(), QStringList{c.firstMessage});
    }
}

TEST_F(RecordImportTest, RememberedChoiceAnswersLaterConflicts)
{
    // Three stored people, then an import holding their three conflicts with a new person 丁 in
    // between. The only answer is ignore with remember ticked. The second and third conflicts are
    // therefore settled without asking, and only 丁 is stored, last of all.
    store({row(QStringLiteral("甲"), 1990, 1, 1, QStringLiteral("1")),
           row(QStringLiteral("乙"), 1990, 1, 2, QStringLiteral("2")),
           row(QStringLiteral("丙"), 1990, 1, 3, QStringLiteral("3"))});
    m_choices = {{rcrIngnore, true}};
    const auto outcome = import(file({row(QStringLiteral("甲"), 1990, 1, 1, QStringLiteral("9")),
                                      row(QStringLiteral("乙"), 1990, 1, 2, QStringLiteral("9")),
                                      row(QStringLiteral("丁"), 1990, 1, 4),
                                      row(QStringLiteral("丙"), 1990, 1, 3, QStringLiteral("9"))}));
    EXPECT_EQ(m_asked.size(), 1);
    EXPECT_EQ(outcome.stored, 1);
    EXPECT_EQ(stored().last(), QStringLiteral("丁 1990-1-4  "));
}

TEST_F(RecordImportTest, CancelAtTheThirdConflictKeepsWhatWasStored)
{
    QList<BirthdayRow> existing;
    QList<BirthdayRow> incoming;
    // The incoming list alternates a new person with a conflicting one, eight rows in all. The
    // scripted answers replace, append and cancel meet conflicts 0, 1 and 2 in that order.
    for (int i = 0; i < 4; ++i) {
        existing += row(QStringLiteral("冲突%1").arg(i), 1990, 2, 1 + i, QStringLiteral("1"));
        incoming += row(QStringLiteral("新人%1").arg(i), 1991, 3, 1 + i);
        incoming += row(QStringLiteral("冲突%1").arg(i), 1990, 2, 1 + i, QStringLiteral("2"));
    }
    store(existing);
    m_choices = {{rcrReplace, false}, {rcrAppendNew, false}, {rcrCancel, false}};
    const auto outcome = import(file(incoming));
    EXPECT_EQ(m_asked.size(), 3);
    EXPECT_TRUE(outcome.cancelled);
    // 新人0, 冲突0 replaced, 新人1, 冲突1 added, 新人2; nothing after the cancel.
    EXPECT_EQ(outcome.stored, 5);
    EXPECT_EQ(m_dialogs.texts(), QStringList{ImportTexts::imported(5)});
    // The 4 stored rows, plus 新人0, 新人1, 新人2 and the appended 冲突1, make 8. The replace counts in
    // outcome.stored but changes a row rather than adding one.
    EXPECT_EQ(stored().size(), 4 + 4);
}

TEST_F(RecordImportTest, ReplaceChangesOnlyTheRecordTheLookupFound)
{
    // Two stored 王五 share a name but differ in birthday. The import matches the 1985 record, so
    // only that row's phone changes from 222 to 333, while the 1980 row keeps 111.
    store({row(QStringLiteral("王五"), 1980, 1, 1, QStringLiteral("111")),
           row(QStringLiteral("王五"), 1985, 6, 6, QStringLiteral("222"))});
    m_choices = {{rcrReplace, false}};
    import(file({row(QStringLiteral("王五"), 1985, 6, 6, QStringLiteral("333"))}));
    EXPECT_EQ(stored(),
              (QStringList{QStringLiteral("王五 1980-1-1 111 "), QStringLiteral("王五 1985-6-6 333 ")}));
}

TEST_F(RecordImportTest, SameNameOtherPersonIsAddedWithoutAsking)
{
    // The incoming 王五 differs from the stored one in birthday, phone and card, so it is added as a
    // second row and no question is asked.
    store({row(QStringLiteral("王五"), 1980, 1, 1, QStringLiteral("111"), {}, QStringLiteral("C1"))});
    import(file({row(QStringLiteral("王五"), 1981, 2, 2, QStringLiteral("222"), {}, QStringLiteral("C2"))}));
    EXPECT_TRUE(m_asked.isEmpty());
    EXPECT_EQ(stored().size(), 2);
}

TEST_F(RecordImportTest, AFailingRecordAsksAndNoStopsWithTheEarlierOnesKept)
{
    const QString path = m_dir.filePath(QStringLiteral("bad.ntd"));
    QByteArray bytes = fixture("v3_two_records.ntd");
    // A third person whose year is no number, then a fourth.
    bytes += QByteArray("bad\xFF"
                        "19x0\xFF"
                        "1\xFF"
                        "1\xFF\xFFTrue\xFF\xFF\xFF\xFF\xFF\xFF"
                        "0\xFF\r\n");
    bytes += QByteArray("late\xFF"
                        "2000\xFF"
                        "1\xFF"
                        "1\xFF\xFFTrue\xFF\xFF\xFF\xFF\xFF\xFF"
                        "0\xFF\r\n");
    ASSERT_TRUE(writeBytes(path, bytes));
    // Answering No to the failure question for "bad" stops the run, keeping the fixture's two
    // records. Answering Yes goes on and stores "late" as well, making 3. Either way, the first
    // text is the question naming "bad" and the last is the imported count.
    for (Dialogs::Answer answer : {Dialogs::Answer::No, Dialogs::Answer::Yes}) {
        SCOPED_TRACE(answer == Dialogs::Answer::Yes ? "yes" : "no");
        // The table is emptied on each pass, so both the count and the row total start from zero.
        m_dm.TotalADOConnection.Execute(QStringLiteral("delete from BirthDay"));
        m_dialogs.clear();
        m_dialogs.answer(answer);
        const int expected = answer == Dialogs::Answer::Yes ? 3 : 2;
        const auto outcome = import(path);
        EXPECT_EQ(outcome.stored, expected);
        EXPECT_EQ(stored().size(), expected);
        ASSERT_GE(m_dialogs.texts().size(), 2);
        EXPECT_EQ(m_dialogs.texts().at(0), QStringLiteral("导入bad的记录失败，继续导入其它生日记录吗?"));
        EXPECT_EQ(m_dialogs.texts().last(), ImportTexts::imported(expected));
    }
}

TEST_F(RecordImportTest, ABrokenLineEndsTheRunNamingItAndKeepsWhatCameBefore)
{
    const QString path = m_dir.filePath(QStringLiteral("long.csv"));
    QByteArray bytes("first,1990-01-01,,True,,,,,,0,\r\n");
    // The second line is longer than RecordFileReader::MaxLineBytes and has no line end. The
    // reader reports a format error, the first line stays stored, and the only dialog quotes the
    // start of the broken line.
    bytes += "second," + QByteArray(RecordFileReader::MaxLineBytes + 10, 'x');
    ASSERT_TRUE(writeBytes(path, bytes));
    const auto outcome = import(path);
    EXPECT_TRUE(outcome.formatError);
    // The date 1990-01-01 is stored as separate numbers, so it reads back as 1990-1-1 without
    // leading zeros.
    EXPECT_EQ(stored(), QStringList{QStringLiteral("first 1990-1-1  ")});
    ASSERT_EQ(m_dialogs.texts().size(), 1);
    EXPECT_TRUE(m_dialogs.texts().at(0).startsWith(
        QStringLiteral("导入失败，可能是数据格式不对！\r错误行:\"second,xxx")));
    EXPECT_TRUE(m_dialogs.texts().at(0).endsWith(
        QStringLiteral("\"\r如果你觉得数据比较重要，可以直接跟软件开发者联系！")));
}

TEST_F(RecordImportTest, MissingAndTooNewFilesStoreNothing)
{
    import(m_dir.filePath(QStringLiteral("none.ntd")));
    const QString newer = m_dir.filePath(QStringLiteral("v4.ntd"));
    ASSERT_TRUE(writeBytes(
        newer, QByteArray("FILEVER(\xBD\xFB\xD6\xB9\xD0\xDE\xB8\xC4\xB4\xCB\xD0\xD0!) =0004\r\n")));
    import(newer);
    EXPECT_EQ(
        m_dialogs.texts(),
        (QStringList{QStringLiteral("文件不存在!"),
                     QStringLiteral(
                         "不好意思啊，你的文件版本太高，\r看来你需要跟某某人联系，弄个新版本程序来处理！")}));
}

TEST_F(RecordImportTest, Utf8CsvKeepsItsChinese)
{
    // The same UTF-8 line is tried with and without a byte-order mark. Both times the Chinese name
    // has to come through, and so does the note "备注，好" in the third field: its full-width comma
    // does not split the field. The phone 138 is read from the fifth field.
    for (const QByteArray& bom : {QByteArray("\xEF\xBB\xBF"), QByteArray()}) {
        SCOPED_TRACE(bom.isEmpty() ? "no mark" : "byte-order mark");
        m_dm.TotalADOConnection.Execute(QStringLiteral("delete from BirthDay"));
        const QString path = m_dir.filePath(QStringLiteral("office.csv"));
        ASSERT_TRUE(writeBytes(
            path, bom + QStringLiteral("李雷,1990-05-07,备注，好,True,138,,,女,,0,\r\n").toUtf8()));
        import(path);
        EXPECT_EQ(stored(), QStringList{QStringLiteral("李雷 1990-5-7 138 备注，好")});
    }
}

TEST_F(RecordImportTest, GbkCsvIsNotTakenForUtf8)
{
    const QString path = m_dir.filePath(QStringLiteral("gbk.csv"));
    // The text goes through RecordLineCodec::encodeText rather than toUtf8, so its bytes are not
    // UTF-8. The import still has to read the name back unchanged.
    ASSERT_TRUE(writeBytes(
        path, RecordLineCodec::encodeText(QStringLiteral("联通,1990-05-07,,True,,,,,,0,\r\n"), nullptr)));
    import(path);
    EXPECT_EQ(stored(), QStringList{QStringLiteral("联通 1990-5-7  ")});
}

TEST_F(RecordImportTest, CancelFromTheProgressKeepsWhatWasStored)
{
    QList<BirthdayRow> rows;
    for (int i = 0; i < 3000; ++i)
        rows += row(QStringLiteral("p%1").arg(i), 1990, 1, 1);
    const QString path = file(rows);
    RecordImport run(m_dm, nullptr);
    int calls = 0;
    qint64 last = -1;
    // The callback checks that done never exceeds total and never goes backwards. It answers true
    // 1500 times and false from the 1501st call on.
    run.setProgress([&](qint64 done, qint64 total) {
        EXPECT_LE(done, total);
        EXPECT_GE(done, last);
        last = done;
        return ++calls <= 1500;
    });
    run.setLimits({100, 100000, 0});
    const auto outcome = run.run(path);
    EXPECT_TRUE(outcome.cancelled);
    // The expected count equals the number of true answers, so under these limits the run stops
    // right after the 1500th stored record.
    EXPECT_EQ(outcome.stored, 1500);
    EXPECT_EQ(stored().size(), outcome.stored);
    // After the cancel the connection is not left inside a transaction, and the single dialog
    // reports the count that was actually stored.
    EXPECT_FALSE(m_dm.TotalADOConnection.InTransaction());
    EXPECT_EQ(m_dialogs.texts(), QStringList{ImportTexts::imported(outcome.stored)});
}

// The notifier (or anything else) writing to the same file: the import waits for it.
TEST_F(RecordImportTest, ABriefWriterElsewhereIsWaitedFor)
{
    const QString path = file({row(QStringLiteral("甲"), 1990, 1, 1), row(QStringLiteral("乙"), 1990, 1, 2)});
    TADOConnection other;
    other.Open(m_settings.DBFileName, QString());
    // A second connection takes the write lock with BEGIN IMMEDIATE. Another thread commits it
    // after 400 ms, so the import has to wait for the lock rather than fail. The thread is joined
    // before other goes out of scope.
    other.Execute(QStringLiteral("BEGIN IMMEDIATE"));
    std::thread release([&other]() {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        other.Execute(QStringLiteral("COMMIT"));
    });
    const auto outcome = import(path);
    release.join();
    EXPECT_EQ(outcome.stored, 2);
    EXPECT_EQ(m_dialogs.texts(), QStringList{ImportTexts::imported(2)});
}

// A write that still fails once the busy time-out has passed is the failure question for
// that person; the import goes on or stops as the user says, and the database stays open.
TEST_F(RecordImportTest, AWriterThatStaysIsTheFailureQuestion)
{
    // The busy time-out is cut to 200 ms before LoadDB runs, so a lock that is never released
    // turns into a failed write quickly.
    m_dm.TotalADOConnection.BusyTimeoutMs = 200;
    ASSERT_TRUE(m_dm.LoadDB(QString(), QString()));
    const QString path = file({row(QStringLiteral("甲"), 1990, 1, 1), row(QStringLiteral("乙"), 1990, 1, 2)});
    TADOConnection other;
    other.Open(m_settings.DBFileName, QString());
    other.Execute(QStringLiteral("BEGIN IMMEDIATE"));
    // The list shows a search; the busy file is no reason to reopen the database, which
    // would put the list back on every record.
    const QString search = QStringLiteral("select * from BirthDay where FName like '%甲%'");
    m_dm.RecordQuery.Close();
    m_dm.RecordQuery.SQL = search;
    m_dm.RecordQuery.Open();
    // Two Yes answers, one for each person whose write fails, so the run reaches its end.
    m_dialogs.answer(Dialogs::Answer::Yes);
    m_dialogs.answer(Dialogs::Answer::Yes);
    const auto outcome = import(path);
    EXPECT_EQ(outcome.stored, 0);
    // The list query still holds the search text, so the failures did not reopen the database.
    EXPECT_EQ(m_dm.RecordQuery.SQL, search);
    EXPECT_EQ(m_dialogs.texts(), (QStringList{QStringLiteral("导入甲的记录失败，继续导入其它生日记录吗?"),
                                              QStringLiteral("导入乙的记录失败，继续导入其它生日记录吗?"),
                                              // No conflict came up, so the all-identical flag is still set.
                                              ImportTexts::nothingStoredAllIdentical()}));
    // Once the rollback frees the lock, a fresh import of the same file stores both people, and
    // the list query is still active.
    other.Execute(QStringLiteral("ROLLBACK"));
    m_dialogs.clear();
    EXPECT_EQ(import(path).stored, 2);
    EXPECT_TRUE(m_dm.RecordQuery.Active());
}

TEST(ImportTexts, RecordDescriptionNamesOnlyWhatIsThere)
{
    // A lunar record with no phone shows "(空)". Once a phone, card and account value 5 are set,
    // they are appended after it. An account value of "0" leaves the 积分 part out.
    TPersonInfoRecord r = person(QStringLiteral("a"), QStringLiteral("1990"), QStringLiteral("-4"),
                                 QStringLiteral("3"), false, QStringLiteral("n"));
    EXPECT_EQ(ImportTexts::recordDescription(r), QStringLiteral("农历 1990年-4月3日， 电话:(空)\r\n备注：n"));
    r.FGregorian = true;
    r.TelNum1 = QStringLiteral("138");
    r.cardnum = QStringLiteral("K");
    r.accountvalue = QStringLiteral("5");
    EXPECT_EQ(ImportTexts::recordDescription(r),
              QStringLiteral("阳历 1990年-4月3日， 电话:138 卡号:K 积分:5\r\n备注：n"));
    r.accountvalue = QStringLiteral("0");
    EXPECT_FALSE(ImportTexts::recordDescription(r).contains(QStringLiteral("积分")));
}

TEST(RecordFileReaderEncoding, Utf8IsRecognisedOnlyWhenWellFormedAndPlausible)
{
    // looksLikeUtf8 accepts well-formed text that holds non-ASCII characters. It rejects pure
    // ASCII, the legacy encoding, and overlong, surrogate, C1 control and private-use sequences. A
    // multi-byte sequence cut off by the end of the sample still passes, but one broken by an
    // ASCII byte does not.
    EXPECT_TRUE(RecordFileReader::looksLikeUtf8(QStringLiteral("张三,1990").toUtf8()));
    EXPECT_FALSE(RecordFileReader::looksLikeUtf8("plain,ascii"));
    EXPECT_FALSE(
        RecordFileReader::looksLikeUtf8(RecordLineCodec::encodeText(QStringLiteral("张三李四"), nullptr)));
    EXPECT_FALSE(RecordFileReader::looksLikeUtf8("\xC0\x80"));     // overlong
    EXPECT_FALSE(RecordFileReader::looksLikeUtf8("\xED\xA0\x80")); // surrogate
    EXPECT_FALSE(RecordFileReader::looksLikeUtf8("\xC2\x85"));     // C1 control
    EXPECT_FALSE(RecordFileReader::looksLikeUtf8("\xEE\x80\x80")); // private use
    // A sequence cut by the end of the sample.
    EXPECT_TRUE(RecordFileReader::looksLikeUtf8(QStringLiteral("张三").toUtf8() +
                                                QStringLiteral("四").toUtf8().left(2)));
    EXPECT_FALSE(RecordFileReader::looksLikeUtf8(QStringLiteral("张三").toUtf8() + "\xE5\x41"));
}

} // namespace
