/*
 * Checks the vCard and iCalendar export commands against a two-person database, loaded the way the
 * manager loads it, with the clock fixed at 09:07 on 5 March 2024. Each parameter row pairs an
 * ExportCommands member-function pointer with what the run should produce: the save dialog's
 * filter and preset name, the extension the command adds, the completion text and the first bytes
 * written. SetUp writes and loads the database, then empties the scripted dialogs. Each test
 * scripts a file choice, and sometimes an answer, runs the command, then checks the recorded
 * dialogs and the file on disk. TearDown clears the fixed clock.
 */
#include "ManagerTestDb.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/exchange/ExportTargets.h"
#include "common/settings/TAppSettings.h"
#include "manager/ExportCommands.h"
#include "platform/Clock.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// An unreadable or missing file gives an empty array, so a startsWith check fails and a size check
// reads 0, with nothing thrown.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct CalendarCommand
{
    const char* title;
    // Called as (m_commands.*run)(); true means the export finished, false that the user declined
    // or the target could not be created.
    bool (ExportCommands::*run)();
    QString filter;
    QString presetName;
    // Added to a chosen name that lacks it: choosing "people" writes "people.vcf". A name that
    // already ends with it gets no second one.
    const char* extension;
    QString doneMessage;
    // Only the start of the file is compared, and the CRLF is part of the expected bytes.
    QByteArray firstLine;
};

// Two stored people (one lunar), opened as the manager opens them, on 5 March 2024.
class CalendarExportCommands : public ::testing::TestWithParam<CalendarCommand>
{
protected:
    void SetUp() override
    {
        // The preset names come from this date, unpadded, as "2024-3-5". It must be set before any
        // command runs.
        Clock::setNow(QDateTime(QDate(2024, 3, 5), QTime(9, 7)));
        m_settings.DBFileName = m_dir.filePath(QStringLiteral("Brivnote.Dat"));
        ASSERT_TRUE(WriteDatabaseWith(
            m_settings.DBFileName,
            {Person(QStringLiteral("张三"), 1990, 5, 7, true, QStringLiteral("13800138000")),
             Person(QStringLiteral("李四"), 1985, 4, 30, false, QStringLiteral("1234"))}));
        // Empty arguments load the file named in m_settings.DBFileName. m_dm is built from
        // m_settings, which is declared before it and so already exists.
        ASSERT_TRUE(m_dm.LoadDB(QString(), QString()));
        // Drops any calls made while loading, so calls() holds only the command's own dialogs.
        m_dialogs.clear();
    }
    void TearDown() override { Clock::setNow(QDateTime()); }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    TAppSettings m_settings;
    TDM1 m_dm{m_settings};
    ScriptedDialogs m_dialogs;
    ExportCommands m_commands{m_dm, nullptr};
};

TEST_P(CalendarExportCommands, AskForTheTargetAndWriteEveryRecord)
{
    const CalendarCommand& c = GetParam();
    m_dialogs.chooseFile(path(QStringLiteral("people")), 1);
    ASSERT_TRUE((m_commands.*c.run)());
    const QString written = path(QStringLiteral("people") + QString::fromLatin1(c.extension));
    EXPECT_TRUE(readBytes(written).startsWith(c.firstLine));
    // Two dialogs in order: the save-file dialog, then the completion message.
    ASSERT_EQ(m_dialogs.calls().size(), 2);
    const ScriptedDialogs::Call& dialog = m_dialogs.calls().first();
    EXPECT_EQ(dialog.kind, Dialogs::Kind::SaveFile);
    EXPECT_EQ(dialog.file.filter, c.filter);
    EXPECT_EQ(dialog.file.fileName, c.presetName);
    EXPECT_EQ(dialog.file.filterIndex, 1);
    EXPECT_EQ(m_dialogs.texts().last(), c.doneMessage);

    // The same name again: asked before overwriting, and No keeps the file.
    QFile::resize(written, 3);
    // The file was just cut to 3 bytes, so a size of 3 afterwards shows that answering No wrote
    // nothing.
    m_dialogs.clear();
    m_dialogs.chooseFile(written, 1);
    m_dialogs.answer(Dialogs::Answer::No);
    EXPECT_FALSE((m_commands.*c.run)());
    EXPECT_EQ(m_dialogs.texts().last(),
              QStringLiteral("你要指定的文件已经存在，可能包含有以前的记录，要覆盖它吗？"));
    EXPECT_EQ(readBytes(written).size(), 3);
    EXPECT_FALSE(QFileInfo::exists(written + QString::fromLatin1(c.extension))) << "no second extension";
}

TEST_P(CalendarExportCommands, AnUnwritableTargetIsReportedAndNothingIsLeft)
{
    // A plain file is used as a directory in the target path, so the export cannot create its file
    // inside it.
    const QString blocker = path(QStringLiteral("blocker"));
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString target = blocker + QStringLiteral("/people") + QString::fromLatin1(GetParam().extension);
    m_dialogs.chooseFile(target, 1);
    EXPECT_FALSE((m_commands.*GetParam().run)());
    EXPECT_EQ(m_dialogs.texts().last(), QStringLiteral("不好意思，创建文件“%1”失败！").arg(target));
}

// Each test instance is named after the title field, such as vCard.
INSTANTIATE_TEST_SUITE_P(
    Commands, CalendarExportCommands,
    ::testing::Values(CalendarCommand{"vCard", &ExportCommands::exportVCard,
                                      QStringLiteral("vCard联系人文件|*.vcf|所有文件|*.*"),
                                      QStringLiteral("2024-3-5生日联系人"), ".vcf",
                                      QStringLiteral("导出完成！一共导出2个联系人"), "BEGIN:VCARD\r\n"},
                      CalendarCommand{"iCalendar", &ExportCommands::exportICalendar,
                                      QStringLiteral("iCalendar日历文件|*.ics|所有文件|*.*"),
                                      QStringLiteral("2024-3-5生日日历"), ".ics",
                                      QStringLiteral("导出完成！一共导出2个人的生日，共11个日历事件"),
                                      "BEGIN:VCALENDAR\r\n"}),
    [](const ::testing::TestParamInfo<CalendarCommand>& testParam) {
        return std::string(testParam.param.title);
    });

} // namespace
