/*
 * Tests the two phone-list writers: the bytes written, the summary message, and that no dialog
 * appears when writing succeeds. The message joins its parts with CR: the count, a note about
 * people without numbers, and a note about ignored duplicates. A number that does not look like a
 * mobile number is named as an example. ScriptedDialogs records any dialog texts, so the tests can
 * tell that only a failed file creation shows one.
 */
#include "common/exchange/PhoneListWriter.h"

#include "ExchangeTestSupport.h"
#include "common/dialogs/Dialogs.h"
#include "platform/Gbk.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The reminder headings are expected in GBK, so they are encoded here to compare bytes.
QByteArray gbk(const char* utf8)
{
    return Gbk::encode(QString::fromUtf8(utf8));
}

struct PhoneCase
{
    const char* what;
    QList<PhoneEntry> entries;
    bool csv;
    QByteArray file;
    QString message;
};

// 甲 and 乙 share a number, so only the first is written and the second counts as a duplicate. 丙 has
// no number and triggers the note about missing numbers. An eight-digit number is named as the
// example as "name:number". CSV lines end in a comma. CR LF inside a number is written as a bare
// LF, and an empty list leaves only the count line.
QList<PhoneCase> phoneCases()
{
    const PhoneEntry a{QStringLiteral("甲"), QStringLiteral("13800138000")};
    const PhoneEntry a2{QStringLiteral("乙"), QStringLiteral("13800138000")};
    const PhoneEntry none{QStringLiteral("丙"), QString()};
    const PhoneEntry shortNo{QStringLiteral("丁"), QStringLiteral("87654321")};
    const PhoneEntry broken{QStringLiteral("戊"), QStringLiteral("139\r\n0")};
    return {
        {"repeated and missing numbers",
         {a, none, a2},
         false,
         "13800138000\r\n",
         QStringLiteral(
             "导出完成！一共导出1个电话号码记录\r另外，有部分人员没有电话号码\r1个号码由于重复而被忽略")},
        {"a short number is the example",
         {a, shortNo},
         false,
         "13800138000\r\n87654321\r\n",
         QStringLiteral(
             "导出完成！一共导出2个电话号码记录\r且有些电话号码可能不是手机号码，例如：丁:87654321\r")},
        {"CSV lines end with a comma",
         {shortNo, a},
         true,
         "87654321,\r\n13800138000,\r\n",
         QStringLiteral(
             "导出完成！一共导出2个电话号码记录\r且有些电话号码可能不是手机号码，例如：丁:87654321\r")},
        {"CR LF inside a number becomes LF",
         {broken},
         false,
         "139\n0\r\n",
         QStringLiteral(
             "导出完成！一共导出1个电话号码记录\r且有些电话号码可能不是手机号码，例如：戊:139\n0\r")},
        {"nobody", {}, false, "", QStringLiteral("导出完成！一共导出0个电话号码记录\r")},
    };
}

TEST(PhoneListWriter, WritesEachNumberOnceAndSaysWhatWasLeftOut)
{
    for (const PhoneCase& c : phoneCases()) {
        SCOPED_TRACE(c.what);
        ScriptedDialogs dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.txt"));
        QString message;
        ASSERT_TRUE(WritePhoneEntries(c.entries, path, message, c.csv));
        EXPECT_EQ(readBytes(path), c.file);
        EXPECT_EQ(message, c.message);
        EXPECT_TRUE(dialogs.texts().isEmpty());
    }
}

struct ReminderCase
{
    const char* what;
    QList<PhoneEntry> today;
    QList<PhoneEntry> coming;
    bool csv;
    QByteArray file;
};

TEST(WriteReminderPhoneList, GroupsTodayAndComingUnderTheirHeadings)
{
    const PhoneEntry a{QStringLiteral("甲"), QStringLiteral("13800138000")};
    const PhoneEntry b{QStringLiteral("乙"), QStringLiteral("13900139000")};
    const PhoneEntry none{QStringLiteral("丙"), QString()};
    const QByteArray today = gbk("今日");
    const QByteArray coming = gbk("最近");
    // The heading for today, its numbers, a blank line, then the heading for the coming days. A
    // number already listed today is not repeated under coming. An empty today list drops its
    // heading. A today group without numbers keeps its heading but has no blank line after it. In
    // CSV every line, the blank one included, ends in a comma.
    const QList<ReminderCase> cases = {
        {"both groups", {a}, {b}, false, today + "\r\n13800138000\r\n\r\n" + coming + "\r\n13900139000\r\n"},
        {"nothing today", {}, {b}, false, coming + "\r\n13900139000\r\n"},
        {"a number of today and of the coming days",
         {a},
         {b, a},
         false,
         today + "\r\n13800138000\r\n\r\n" + coming + "\r\n13900139000\r\n"},
        {"today without numbers", {none}, {b}, false, today + "\r\n" + coming + "\r\n13900139000\r\n"},
        {"CSV", {a}, {b}, true, today + ",\r\n13800138000,\r\n,\r\n" + coming + ",\r\n13900139000,\r\n"},
    };
    for (const ReminderCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDialogs dialogs;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.csv"));
        QString message;
        ASSERT_TRUE(WriteReminderPhoneList(c.today, c.coming, path, c.csv, message));
        EXPECT_EQ(readBytes(path), c.file);
    }
}

TEST(WriteReminderPhoneList, CountsPeopleOfBothListsForMissingNumbers)
{
    ScriptedDialogs dialogs;
    QTemporaryDir dir;
    const PhoneEntry a{QStringLiteral("甲"), QStringLiteral("13800138000")};
    QString message;
    ASSERT_TRUE(WriteReminderPhoneList({a}, {a}, dir.filePath(QStringLiteral("r.txt")), false, message));
    // The missing-number part is empty but its CR separator stays, and the duplicate is counted
    // across both lists.
    EXPECT_EQ(message, QStringLiteral("导出完成！一共导出1个电话号码记录\r\r1个号码由于重复而被忽略"));
    // A person without a number in the coming list also triggers the note about missing numbers.
    ASSERT_TRUE(WriteReminderPhoneList({a}, {{QStringLiteral("乙"), QString()}},
                                       dir.filePath(QStringLiteral("s.txt")), false, message));
    EXPECT_EQ(message, QStringLiteral("导出完成！一共导出1个电话号码记录\r另外，有部分人员没有电话号码"));
}

TEST(PhoneListWriter, ReportsAFileThatCannotBeCreated)
{
    ScriptedDialogs dialogs;
    QTemporaryDir dir;
    // The folder "missing" does not exist, so the file cannot be created.
    const QString path = dir.filePath(QStringLiteral("missing/p.txt"));
    QString message;
    EXPECT_FALSE(WritePhoneEntries({{QStringLiteral("甲"), QStringLiteral("1")}}, path, message, false));
    EXPECT_FALSE(WriteReminderPhoneList({}, {}, path, false, message));
    const QString text = QStringLiteral("不好意思，创建文件“") + path + QStringLiteral("”失败！");
    // Each failed call shows the same dialog text, which quotes the full path.
    EXPECT_EQ(dialogs.texts(), (QStringList{text, text}));
}

} // namespace
