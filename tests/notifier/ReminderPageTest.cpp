/*
 * Checks the HTML that ReminderPage writes, plus its file handling. Each page is decoded from GBK
 * and split at CR LF. It is then compared line by line with paragraphs built by the helpers here.
 * gbkOf encodes independently through iconv, to confirm the bytes really are GBK. pageFor builds
 * the lists for the fixed day 2024-06-01, so people born in 1980 turn 44. The write tests cover
 * creating folders, replacing an existing file, and failing when a file blocks the folder path.
 */
#include "notifier/ReminderPage.h"

#include "notifier/ReminderLists.h"
#include "platform/Gbk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iconv.h>

namespace {

// GBK bytes made by iconv directly, to check the page's encoding without trusting the
// encoder it was written with.
QByteArray gbkOf(const QString& text)
{
    QByteArray in = text.toUtf8();
    // GBK needs at most two bytes per input UTF-8 byte, so twice the input size plus 8 is always
    // enough room.
    QByteArray out(in.size() * 2 + 8, '\0');
    iconv_t cd = iconv_open("GBK", "UTF-8");
    char* src = in.data();
    size_t srcLeft = size_t(in.size());
    char* dst = out.data();
    size_t dstLeft = size_t(out.size());
    const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    // iconv returns (size_t)-1 when it hits a character it cannot convert, which fails this check.
    EXPECT_NE(rc, size_t(-1));
    // The buffer is trimmed to the bytes written: its size minus the space left unused.
    out.truncate(out.size() - qsizetype(dstLeft));
    return out;
}

QStringList linesOf(const QByteArray& page)
{
    // Every line must end with CR LF; a lone LF would show as an empty piece here.
    EXPECT_TRUE(page.endsWith("\r\n"));
    EXPECT_EQ(page.count('\n'), page.count("\r\n"));
    QStringList lines = Gbk::decode(page).split(QStringLiteral("\r\n"));
    // The final CR LF leaves an empty last piece, which is removed here.
    lines.removeLast();
    return lines;
}

BirthdayRow person(const QString& name, int month, int day)
{
    BirthdayRow row;
    row.name = name;
    row.year = 1980;
    row.month = month;
    row.day = day;
    row.gregorian = true;
    return row;
}

const QDate kToday(2024, 6, 1);

QStringList pageFor(const QList<BirthdayRow>& rows)
{
    const ReminderToday today = ReminderToday::of(kToday);
    const ReminderLists lists = ReminderLists::build(rows, today);
    return linesOf(ReminderPage::fullPage(lists.ftoday_list, lists.frecent_list, today));
}

const QString kTodayHeading =
    QStringLiteral("<p class=MsoNormal><b><span "
                   "style='font-size:18.0pt;font-family:宋体;color:red'>今日寿星</span></b></p>");
const QString kComingHeading = QStringLiteral(
    "<p class=MsoNormal><b><span style='font-family:宋体;color:blue'>最近生日榜</span></b></p>");

QString countParagraph(int n)
{
    return QStringLiteral(
               "<p class=MsoNormal><span style='font-family:宋体'>一共</span><span lang=EN-US>%1</span>"
               "<span style='font-family:宋体'>人</span></p>")
        .arg(n);
}

QString nameParagraph(const QString& nameHtml, const QString& dateHtml)
{
    return QStringLiteral("<p class=MsoNormal><b><span style='font-family:宋体'>%1</span></b><span "
                          "lang=EN-US>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</span><span "
                          "style='font-family:宋体'>%2</span></p>")
        .arg(nameHtml, dateHtml);
}

QString fieldParagraph(const QString& text)
{
    return QStringLiteral("<p class=MsoNormal><span style='font-family:宋体'>%1</span></p>").arg(text);
}

} // namespace

// The five lines are: head, body open, password request, div and body close, and html close.
TEST(ReminderPageTest, LockedPageHoldsOnlyThePasswordRequest)
{
    const QByteArray page = ReminderPage::lockedPage();
    const QStringList lines = linesOf(page);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("<html><head>")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("text/html; charset=gb2312")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("<title>今日寿星</title>")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("p.MsoNormal")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("@page Section1")));
    EXPECT_EQ(lines[1],
              QStringLiteral("<body lang=ZH-CN style='text-justify-trim:punctuation'><div class=Section1 "
                             "style='layout-grid:15.6pt'>"));
    EXPECT_EQ(lines[2], QStringLiteral(
                            "<p class=MsoNormal><b><span style='font-size:18.0pt;font-family:宋体;color:red'>"
                            "请输入密码方可查阅详细信息</span></b></p>"));
    EXPECT_EQ(lines[3], QStringLiteral("</div></body>"));
    EXPECT_EQ(lines[4], QStringLiteral("</html>"));
    EXPECT_TRUE(page.contains(gbkOf(QStringLiteral("请输入密码方可查阅详细信息"))));
    // The request is present in GBK bytes and absent in UTF-8 bytes, so the page was really
    // encoded.
    EXPECT_FALSE(page.contains(QStringLiteral("请输入").toUtf8()));
}

TEST(ReminderPageTest, FullPageSectionsInOrderWithEveryFieldEscaped)
{
    BirthdayRow today = person(QStringLiteral("<b>李&四</b>"), 6, 1);
    today.email2 = QStringLiteral("男");
    today.telNum1 = QStringLiteral("139\"00\"");
    today.cardNum = QStringLiteral("A<1>");
    today.caption = QStringLiteral("第一行\r\n第二行 & <i>");
    today.accountValue = QStringLiteral("98765");
    // The person born on 6/1 is today's and is listed first, even though the rows give 6/4 first.
    const QStringList lines = pageFor({person(QStringLiteral("王五"), 6, 4), today});
    const QStringList expected = {
        kTodayHeading,
        nameParagraph(QStringLiteral("&lt;b&gt;李&amp;四&lt;/b&gt;"), QStringLiteral(" (44岁,6月1日)")),
        fieldParagraph(QStringLiteral("性别：男")),
        fieldParagraph(QStringLiteral("电话：139&quot;00&quot;")),
        fieldParagraph(QStringLiteral("卡号：A&lt;1&gt;")),
        fieldParagraph(QStringLiteral("备注：第一行<br>第二行 &amp; &lt;i&gt;")),
        QStringLiteral("<br>"),
        kComingHeading,
        QStringLiteral("<br>"),
        nameParagraph(QStringLiteral("王五"), QStringLiteral(" (44岁,6月4日－还剩3天)")),
        QStringLiteral("<br>"),
        QStringLiteral("</div></body>"),
        QStringLiteral("</html>"),
    };
    // mid(2) skips the head and body-open lines. Each non-empty field becomes its own labelled
    // paragraph, with &, <, > and " escaped.
    EXPECT_EQ(lines.mid(2), expected);
    EXPECT_FALSE(lines.join(QString()).contains(QStringLiteral("98765"))); // points are never shown
}

TEST(ReminderPageTest, CountParagraphOnlyAboveFivePeople)
{
    // Six people share today's date, and five more fall on the following days.
    QList<BirthdayRow> rows;
    for (int i = 0; i < 6; ++i)
        rows.append(person(QStringLiteral("今%1").arg(i), 6, 1));
    for (int i = 0; i < 5; ++i)
        rows.append(person(QStringLiteral("近%1").arg(i), 6, 2 + i));
    const QStringList six = pageFor(rows);
    ASSERT_EQ(six.indexOf(kTodayHeading), 2);
    EXPECT_EQ(six[3], countParagraph(6));
    const qsizetype coming = six.indexOf(kComingHeading);
    ASSERT_GT(coming, 3);
    // A count paragraph appears only when a section has more than five people.
    EXPECT_EQ(six[coming + 1], QStringLiteral("<br>")); // five coming: no count
    EXPECT_EQ(six.filter(QStringLiteral("一共")).size(), 1);

    // A sixth coming person pushes that section over five, so its count appears.
    rows.append(person(QStringLiteral("近5"), 6, 3));
    const QStringList more = pageFor(rows);
    EXPECT_EQ(more[more.indexOf(kComingHeading) + 1], countParagraph(6));
}

TEST(ReminderPageTest, EmptyFieldsLeaveOnlyTheNameAndABreak)
{
    // Only the name line and a break are written, because this person has no fields.
    const QStringList lines = pageFor({person(QStringLiteral("赵六"), 6, 1)});
    const QStringList expected = {
        kTodayHeading, nameParagraph(QStringLiteral("赵六"), QStringLiteral(" (44岁,6月1日)")),
        QStringLiteral("<br>"), QStringLiteral("</div></body>"), QStringLiteral("</html>")};
    EXPECT_EQ(lines.mid(2), expected);
}

TEST(ReminderPageTest, NoteLineEndsOfEveryKindBecomeBreaks)
{
    // CR LF, lone LF and lone CR each become a single <br>. A literal <br> in the note is escaped,
    // not passed through.
    EXPECT_EQ(ReminderPage::noteHtml(QStringLiteral("a\r\nb\nc\rd")), QStringLiteral("a<br>b<br>c<br>d"));
    EXPECT_EQ(ReminderPage::noteHtml(QStringLiteral("<br>")), QStringLiteral("&lt;br&gt;"));
}

TEST(ReminderPageTest, CharactersGbkLacksAreReplacedNotLost)
{
    // The page stays readable: the name keeps its GBK characters around the one it lacks.
    const QStringList lines = pageFor({person(QStringLiteral("张😀三"), 6, 1)});
    // The emoji has no GBK form and becomes "?" while the neighbouring characters stay.
    EXPECT_TRUE(lines.join(QString()).contains(QStringLiteral("张?三")));
}

TEST(ReminderPageTest, WriteCreatesTheFolderAndReplacesTheFile)
{
    QTemporaryDir dir;
    // Neither a nor b exists yet, so write must create both.
    const QString path = dir.path() + QStringLiteral("/a/b/nvktmp.html");
    QString error;
    ASSERT_TRUE(ReminderPage::write(path, "first", &error)) << error.toStdString();
    ASSERT_TRUE(ReminderPage::write(path, "second", &error));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("second"));
    // After the second write, the only file left in the folder is the page, holding the second
    // content.
    EXPECT_EQ(QDir(dir.path() + QStringLiteral("/a/b")).entryList(QDir::Files),
              QStringList{QStringLiteral("nvktmp.html")});
}

TEST(ReminderPageTest, WriteWhereTheFolderCannotBeMadeFailsWithAReason)
{
    // A file stands where the page folder should be.
    QTemporaryDir dir;
    // A plain file named nvk2016 takes the place where the folder would have to be created.
    QFile blocker(dir.path() + QStringLiteral("/nvk2016"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    EXPECT_FALSE(ReminderPage::write(dir.path() + QStringLiteral("/nvk2016/nvktmp.html"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ReminderPageTest, PageFileLivesInTheSharedDataFolder)
{
    // The expected path is read from XDG_DATA_HOME when the test runs.
    EXPECT_EQ(ReminderPage::filePath(),
              qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/nvk2016/nvktmp.html"));
}
