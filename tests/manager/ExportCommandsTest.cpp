/*
 * Exercises the export and send commands against a two-person database loaded through TDM1.
 * ScriptedDialogs supplies every file choice and yes/no answer, and Clock is pinned so the default
 * file names come out the same each run. Each test first scripts the dialog replies, then calls
 * one command. It then inspects the written bytes, the texts shown, the last save-file request and
 * the backup counter lastsaverecordcount. SendTest narrows PATH to a temporary folder so that the
 * mail tool it installs there is the only one found, and it restores PATH afterwards.
 */
#include "manager/ExportCommands.h"

#include "ManagerTestDb.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/exchange/ExportTargets.h"
#include "common/settings/TAppSettings.h"
#include "platform/Clock.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The exact question the commands are expected to show before replacing a file that already
// exists; tests compare the last shown text with it.
const QString kOverwrite = QStringLiteral("你要指定的文件已经存在，可能包含有以前的记录，要覆盖它吗？");

// Returns the whole file, or an empty array when it cannot be opened, so a missing target shows up
// as an empty result rather than an error.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Two stored people, opened as the manager opens them, with scripted dialogs and a fixed
// clock (5 March 2024, 09:07).
class ExportCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Pinning the clock before any command runs makes the suggested names fixed, e.g. 5 March
        // 09:07 becomes 2024-3-5_9-7 in the record export name.
        Clock::setNow(QDateTime(QDate(2024, 3, 5), QTime(9, 7)));
        // The database is written inside the temporary folder, so each test starts from its own
        // fresh copy.
        m_settings.DBFileName = m_dir.filePath(QStringLiteral("Brivnote.Dat"));
        // The phone-list test relies on this row order: it expects 13800138000 before 1234.
        ASSERT_TRUE(WriteDatabaseWith(
            m_settings.DBFileName,
            {Person(QStringLiteral("张三"), 1990, 5, 7, true, QStringLiteral("13800138000")),
             Person(QStringLiteral("李四"), 1985, 4, 30, false, QStringLiteral("1234"))}));
        ASSERT_TRUE(m_dm.LoadDB(QString(), QString()));
        // 77 is neither the stored count 2 nor zero, so a counter still at 77 shows that a command
        // did not count its output as a backup, and 2 shows that it did.
        m_settings.lastsaverecordcount = 77;
        // Clears whatever the load recorded, so texts() and calls() hold only what the test's own
        // command did.
        m_dialogs.clear();
        // The lambda reads m_recent on every call, so a test only has to flip the field to change
        // the view the commands see.
        m_commands.recentViewOn = [this]() { return m_recent; };
    }
    // Clears the time pinned in SetUp.
    void TearDown() override { Clock::setNow(QDateTime()); }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Walks the calls backwards so the newest save-file request wins; messages and other dialog
    // kinds are skipped.
    const Dialogs::FileRequest& lastFileRequest() const
    {
        for (qsizetype i = m_dialogs.calls().size() - 1; i >= 0; --i) {
            const auto& call = m_dialogs.calls().at(i);
            if (call.kind == Dialogs::Kind::SaveFile)
                return call.file;
        }
        // A default FileRequest is returned when no save dialog was opened, so the checks fail on
        // field values; it is static so that the returned reference stays valid.
        static const Dialogs::FileRequest none;
        return none;
    }

    // Declared first, so the folder exists before m_settings is given a path inside it, and it is
    // destroyed after all the members below.
    QTemporaryDir m_dir;
    TAppSettings m_settings;
    // Built from m_settings, which is declared above it and therefore initialised first.
    TDM1 m_dm{m_settings};
    ScriptedDialogs m_dialogs;
    ExportCommands m_commands{m_dm, nullptr};
    bool m_recent = false;
};

TEST_F(ExportCommandsTest, ExportAllAddsTheExtensionAndCountsTheBackup)
{
    // The chosen name has no extension and filter 1 is selected, so the command is expected to
    // write all.ntd.
    m_dialogs.chooseFile(path(QStringLiteral("all")), 1);
    ASSERT_TRUE(m_commands.SaveAllToActionExecute());
    EXPECT_TRUE(readBytes(path(QStringLiteral("all.ntd"))).startsWith("FILEVER("));
    // The backup counter becomes the number of people written: 2.
    EXPECT_EQ(m_settings.lastsaverecordcount, 2);
    EXPECT_EQ(m_dialogs.texts().last(), QStringLiteral("导出完成！一共导出2个人的生日记录"));
    const Dialogs::FileRequest& request = lastFileRequest();
    // Date and time appear without leading zeros: 2024-3-5 and 9-7 come from the pinned clock.
    EXPECT_EQ(request.fileName, QStringLiteral("2024-3-5_9-7所有生日记录"));
    EXPECT_EQ(request.filter, ExportTargets::recordFilter());
    EXPECT_EQ(request.filterIndex, 1);
    EXPECT_FALSE(request.folder.isEmpty());
}

TEST_F(ExportCommandsTest, AnExistingFileIsOverwrittenOnlyOnYesAndGetsNoSecondExtension)
{
    const QString target = path(QStringLiteral("old.ntd"));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    m_dialogs.chooseFile(target, 1);
    m_dialogs.answer(Dialogs::Answer::No);
    // Answering No returns false, leaves the old bytes and the counter untouched, and the
    // overwrite question is the last text shown.
    EXPECT_FALSE(m_commands.SaveAllToActionExecute());
    EXPECT_EQ(readBytes(target), QByteArray("old"));
    EXPECT_EQ(m_settings.lastsaverecordcount, 77);
    EXPECT_EQ(m_dialogs.texts().last(), kOverwrite);

    m_dialogs.chooseFile(target, 1);
    m_dialogs.answer(Dialogs::Answer::Yes);
    EXPECT_TRUE(m_commands.SaveAllToActionExecute());
    EXPECT_TRUE(readBytes(target).startsWith("FILEVER("));
    // A name that already ends in .ntd is used as it is, so no old.ntd.ntd may appear.
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".ntd")));
}

TEST_F(ExportCommandsTest, TargetNamesFollowTheFilterAndTheExtension)
{
    struct Case
    {
        QString chosen;
        int filter;
        QString written;
        bool csv;
    };
    // Filter 1 writes a record file and filter 2 writes a CSV with an upper-case extension. An
    // existing .csv or .ntd extension, in either case, picks the format itself. Any other
    // extension, even under filter 3, still gets .ntd appended.
    const QList<Case> cases = {
        {QStringLiteral("a"), 1, QStringLiteral("a.ntd"), false},
        {QStringLiteral("b"), 2, QStringLiteral("b.CSV"), true},
        {QStringLiteral("c.csv"), 1, QStringLiteral("c.csv"), true},
        {QStringLiteral("d.NTD"), 1, QStringLiteral("d.NTD"), false},
        {QStringLiteral("e.txt"), 3, QStringLiteral("e.txt.ntd"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        m_dialogs.chooseFile(path(c.chosen), c.filter);
        ASSERT_TRUE(m_commands.saveCurrentResult());
        const QByteArray bytes = readBytes(path(c.written));
        ASSERT_FALSE(bytes.isEmpty());
        // Record files begin with FILEVER( and CSV files must not.
        EXPECT_EQ(bytes.startsWith("FILEVER("), !c.csv);
    }
    // Counter unchanged at 77 after five writes.
    EXPECT_EQ(m_settings.lastsaverecordcount, 77); // the current result is no backup
    EXPECT_EQ(lastFileRequest().fileName, QStringLiteral("2024-3-5_9-7搜索结果生日记录"));
    m_recent = true;
    // The result is ignored; the call is made only to see the suggested name, which loses the time
    // part when the recent view is on.
    m_dialogs.chooseFile(QString());
    m_commands.saveCurrentResult();
    EXPECT_EQ(lastFileRequest().fileName, QStringLiteral("2024-3-5最近生日记录"));
}

TEST_F(ExportCommandsTest, SingleRecordRefusesCsvAndAppendsItsExtension)
{
    // Moves to the last row, 李四, which the single-record command saves and uses for its suggested
    // name.
    m_dm.RecordQuery.Last();
    // A .csv name under filter 1 is refused with a message and no file is created.
    m_dialogs.chooseFile(path(QStringLiteral("one.csv")), 1);
    EXPECT_FALSE(m_commands.saveSingleRecord());
    EXPECT_EQ(m_dialogs.texts().last(),
              QStringLiteral("不好意思，单条记录建议还是保存为Brivano专用格式文件"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("one.csv"))));
    EXPECT_EQ(lastFileRequest().fileName, QStringLiteral("李四生日记录"));

    // A .txt name is kept, and .ntd is appended to it.
    m_dialogs.chooseFile(path(QStringLiteral("one.txt")), 1);
    EXPECT_TRUE(m_commands.saveSingleRecord());
    // 1985 is 李四's birth year, so the current row is the one that was written.
    EXPECT_TRUE(readBytes(path(QStringLiteral("one.txt.ntd"))).contains("1985"));
    EXPECT_EQ(m_dialogs.texts().last(), QStringLiteral("成功导出李四的生日记录"));
}

TEST_F(ExportCommandsTest, CsvExportRefusesARecordFileAndWritesAllRecords)
{
    // A .ntd name under the CSV filter is refused, so a record file is never overwritten with CSV
    // text.
    m_dialogs.chooseFile(path(QStringLiteral("keep.ntd")), 2);
    EXPECT_FALSE(m_commands.saveAllAsCsv());
    EXPECT_EQ(m_dialogs.texts().last(),
              QStringLiteral("不好意思，请选择其它文件，这个文件是Brivano专用格式文件，禁止覆盖！"));
    EXPECT_EQ(lastFileRequest().filterIndex, 2);
    // The CSV suggestion carries the date only and already ends in .csv.
    EXPECT_EQ(lastFileRequest().fileName, QStringLiteral("2024-3-5所有生日记录.csv"));

    // The list shows one person; the CSV holds everybody.
    m_dm.RecordQuery.Close();
    // The query now shows only 张三; the export must still read the whole table.
    m_dm.RecordQuery.SQL = QStringLiteral("select * from BirthDay where FName='张三'");
    m_dm.RecordQuery.Open();
    m_dialogs.chooseFile(path(QStringLiteral("all")), 2);
    EXPECT_TRUE(m_commands.saveAllAsCsv());
    // Two CRLF line ends, one per stored person, not one for the single row shown.
    EXPECT_EQ(readBytes(path(QStringLiteral("all.CSV"))).count("\r\n"), 2);
    // CSV output does not count as a backup.
    EXPECT_EQ(m_settings.lastsaverecordcount, 77);
}

TEST_F(ExportCommandsTest, PhoneListHasItsOwnFilterAndNameAndLeavesTheRecordFilterAlone)
{
    m_dialogs.chooseFile(path(QStringLiteral("phones")), 2);
    ASSERT_TRUE(m_commands.exportPhoneList());
    // One phone per line, each followed by a comma and CRLF, in stored order.
    EXPECT_EQ(readBytes(path(QStringLiteral("phones.CSV"))), QByteArray("13800138000,\r\n1234,\r\n"));
    EXPECT_EQ(lastFileRequest().filter, ExportTargets::phoneFilter());
    // Unlike the record exports, the date here is zero-padded.
    EXPECT_EQ(lastFileRequest().fileName, QStringLiteral("2024-03-05-所有电话号码导出"));
    m_dialogs.chooseFile(path(QStringLiteral("p2")), 1);
    ASSERT_TRUE(m_commands.exportPhoneList());
    // Filter 1 for the phone list gives an upper-case .TXT extension.
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("p2.TXT"))));

    m_dialogs.chooseFile(QString());
    m_commands.SaveAllToActionExecute();
    // A later record export goes back to the record filter, so the phone list's filter does not
    // carry over.
    EXPECT_EQ(lastFileRequest().filter, ExportTargets::recordFilter());
}

TEST_F(ExportCommandsTest, DialogsStartInTheFolderLastUsed)
{
    QDir(m_dir.path()).mkdir(QStringLiteral("chosen"));
    m_dialogs.chooseFile(path(QStringLiteral("chosen/x")), 1);
    ASSERT_TRUE(m_commands.SaveAllToActionExecute());
    // An empty choice still opens the dialog, and its starting folder is what gets checked.
    m_dialogs.chooseFile(QString());
    m_commands.SaveAllToActionExecute();
    EXPECT_EQ(lastFileRequest().folder, path(QStringLiteral("chosen")));
    m_dialogs.chooseFile(QString());
    // CSV export shares the last folder used by the record exports.
    m_commands.saveAllAsCsv();
    EXPECT_EQ(lastFileRequest().folder, path(QStringLiteral("chosen")));
    // The phone list keeps a folder of its own.
    m_dialogs.chooseFile(QString());
    m_commands.exportPhoneList();
    EXPECT_NE(lastFileRequest().folder, path(QStringLiteral("chosen")));
}

TEST_F(ExportCommandsTest, AWriterFailureLeavesTheSettingsAlone)
{
    // The parent folder does not exist, so the write fails, the counter stays at 77 and the
    // message quotes the full path.
    const QString target = path(QStringLiteral("missing/all.ntd"));
    m_dialogs.chooseFile(target, 1);
    EXPECT_FALSE(m_commands.SaveAllToActionExecute());
    EXPECT_EQ(m_settings.lastsaverecordcount, 77);
    EXPECT_EQ(m_dialogs.texts().last(),
              QStringLiteral("不好意思，创建文件“") + target + QStringLiteral("”失败！"));
}

// A stand-in for xdg-email on the PATH that records its arguments, one a line.
class SendTest : public ExportCommandsTest
{
protected:
    void SetUp() override
    {
        // Base setup runs first, so the database and clock are ready before PATH changes.
        ExportCommandsTest::SetUp();
        m_savedPath = qgetenv("PATH");
        // PATH holds only m_bin, so the mail tool is truly absent until installMailTool puts one
        // there.
        qputenv("PATH", m_bin.path().toLocal8Bit());
    }
    void TearDown() override
    {
        // PATH is restored before the base teardown, in the reverse order of SetUp.
        qputenv("PATH", m_savedPath);
        ExportCommandsTest::TearDown();
    }
    // Writes a sh script into m_bin that prints each argument on its own line into m_bin/args and
    // exits with exitCode; the owner execute bit makes it runnable.
    void installMailTool(int exitCode)
    {
        const QString tool = m_bin.filePath(QStringLiteral("xdg-email"));
        QFile f(tool);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\nexit %2\n")
                    .arg(m_bin.filePath(QStringLiteral("args")))
                    .arg(exitCode)
                    .toUtf8());
        f.close();
        ASSERT_TRUE(
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    // Empty lines are dropped, so the result holds one entry per non-empty line the tool printed.
    QStringList arguments() const
    {
        return QString::fromUtf8(readBytes(m_bin.filePath(QStringLiteral("args"))))
            .split(u'\n', Qt::SkipEmptyParts);
    }
    // Files in the outbox folder under the cache home; the failure test expects it to be empty.
    QStringList outbox() const
    {
        return QDir(Paths::cacheHome() + QStringLiteral("/brivano/outbox")).entryList(QDir::Files);
    }

    QTemporaryDir m_bin;
    QByteArray m_savedPath;
};

TEST_F(SendTest, SendSelectedHandsTheFileToTheMailToolAndKeepsIt)
{
    installMailTool(0);
    // The first row is 张三, whose name appears in the subject and the attachment name.
    m_dm.RecordQuery.First();
    ASSERT_TRUE(m_commands.sendSelected());
    const QStringList args = arguments();
    // Six arguments: --subject and its text, index 2 (not checked here) with the body at 3, then
    // --attach and the file path.
    ASSERT_EQ(args.size(), 6);
    EXPECT_EQ(args.at(0), QStringLiteral("--subject"));
    EXPECT_EQ(args.at(1), QStringLiteral("发送张三生日记录"));
    EXPECT_EQ(args.at(3),
              QStringLiteral("附件\"张三生日记录.ntd\"里面是Brivano专用的生日记录。请点击打开即可！"
                             "如果点击无法打开，请安装\"Brivano\"。"));
    EXPECT_EQ(args.at(4), QStringLiteral("--attach"));
    EXPECT_TRUE(readBytes(args.at(5)).startsWith("FILEVER(")); // still there for the mail program
    // In Qt's permission flags 0x0077 covers the group and other bits, so the folder holding the
    // attachment must grant the owner alone.
    EXPECT_EQ(QFileInfo(QFileInfo(args.at(5)).absolutePath()).permissions() & 0x0077, 0);
    // A successful send shows no message at all.
    EXPECT_TRUE(m_dialogs.texts().isEmpty());
}

TEST_F(SendTest, SendAllNamesTheFileByTheView)
{
    installMailTool(0);
    ASSERT_TRUE(m_commands.sendAll());
    EXPECT_EQ(arguments().value(1), QStringLiteral("发送生日记录"));
    EXPECT_TRUE(arguments().value(5).endsWith(QStringLiteral("/2024-3-5所有生日记录.ntd")));
    // Sending all must leave the current row on the first record.
    EXPECT_EQ(m_dm.RecordQuery.RecNo(), 1);
}

TEST_F(SendTest, WithoutAMailToolNothingIsShownAndNothingLeft)
{
    // The first pass runs with no tool on PATH; the second installs one that exits with 3. Neither
    // may show a message or leave a file in the outbox.
    for (bool failingTool : {false, true}) {
        SCOPED_TRACE(failingTool ? "tool fails" : "no tool");
        if (failingTool)
            installMailTool(3);
        EXPECT_FALSE(m_commands.sendSelected());
        EXPECT_FALSE(m_commands.sendAll());
        EXPECT_TRUE(outbox().isEmpty());
        EXPECT_TRUE(m_dialogs.texts().isEmpty());
    }
}

} // namespace
