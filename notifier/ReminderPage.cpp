/*
 * Builds the reminder page as HTML text from fixed fragments and per-person blocks, encodes it to
 * GBK, and writes it to a file in the data folder. fullPage lays out the missed, today's and
 * coming sections in that order. Each item goes through infoItem or missedItem to personBlock,
 * which escapes every person text. lockedPage holds only the password prompt and a missed count,
 * so no names reach it. Building the bytes never touches a file; write then replaces the file
 * whole through QSaveFile, after making sure its folder exists.
 */
#include "notifier/ReminderPage.h"

#include "notifier/NotifierLog.h"
#include "notifier/ReminderTexts.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Every fragment is followed by CR LF, so the whole page keeps CR LF line ends.
const QString kLineEnd = QStringLiteral("\r\n");

// The head declares a gb2312 charset; each builder encodes the finished text with Gbk::encode.
const QString kHead = QStringLiteral(
    "<html><head><meta http-equiv=Content-Type content=\"text/html; charset=gb2312\">"
    "<meta name=Generator content=\"not tell you(filtered)\"><title>今日寿星</title><style><!--"
    " @font-face {font-family:宋体; panose-1:2 1 6 0 3 1 1 1 1 1;}"
    " @font-face {font-family:\"\\@宋体\"; panose-1:2 1 6 0 3 1 1 1 1 1;}"
    " p.MsoNormal, li.MsoNormal, div.MsoNormal {margin:0cm; margin-bottom:.0001pt; text-align:justify;"
    " text-justify:inter-ideograph; font-size:10.5pt; font-family:\"Times New Roman\";}"
    " @page Section1 {size:595.3pt 841.9pt; margin:72.0pt 90.0pt 72.0pt 90.0pt; layout-grid:15.6pt;}"
    " div.Section1 {page:Section1;} --></style></head>");
const QString kBodyOpen =
    QStringLiteral("<body lang=ZH-CN style='text-justify-trim:punctuation'><div class=Section1 "
                   "style='layout-grid:15.6pt'>");
const QString kTodayHeading =
    QStringLiteral("<p class=MsoNormal><b><span "
                   "style='font-size:18.0pt;font-family:宋体;color:red'>今日寿星</span></b></p>");
const QString kComingHeading = QStringLiteral(
    "<p class=MsoNormal><b><span style='font-family:宋体;color:blue'>最近生日榜</span></b></p>");
const QString kMissedHeading = QStringLiteral(
    "<p class=MsoNormal><b><span style='font-family:宋体;color:gray'>错过的生日</span></b></p>");
const QString kLockedText =
    QStringLiteral("<p class=MsoNormal><b><span style='font-size:18.0pt;font-family:宋体;color:red'>"
                   "请输入密码方可查阅详细信息</span></b></p>");
const QString kLineBreak = QStringLiteral("<br>");
const QString kBodyClose = QStringLiteral("</div></body>");
const QString kDocumentClose = QStringLiteral("</html>");

// Seven people give 一共7人.
QString countParagraph(qsizetype count)
{
    return QStringLiteral("<p class=MsoNormal><span style='font-family:宋体'>一共</span><span "
                          "lang=EN-US>%1</span><span style='font-family:宋体'>人</span></p>")
        .arg(count);
}

// The paragraphs of one person: the name with its date text, then the details present.
QString personBlock(const tlistiteminfo& item, const QString& dateText);

// valueHtml goes in as is, so it must already be escaped. The two-argument arg fills %1 and %2 in
// one pass, so a value that holds "%1" is not substituted again.
QString labelParagraph(const QString& label, const QString& valueHtml)
{
    return QStringLiteral("<p class=MsoNormal><span style='font-family:宋体'>%1%2</span></p>")
        .arg(label, valueHtml);
}

} // namespace

QString ReminderPage::folderPath()
{
    return Paths::dataHome() + QStringLiteral("/nvk2016");
}

QString ReminderPage::filePath()
{
    return folderPath() + QStringLiteral("/nvktmp.html");
}

QByteArray ReminderPage::lockedPage(qsizetype missedCount)
{
    QString page = kHead + kLineEnd + kBodyOpen + kLineEnd + kLockedText + kLineEnd;
    // A missed count is shown only when positive, and only as a number under the heading.
    if (missedCount > 0)
        page += kMissedHeading + kLineEnd + countParagraph(missedCount) + kLineEnd;
    page += kBodyClose + kLineEnd + kDocumentClose + kLineEnd;
    return Gbk::encode(page);
}

QByteArray ReminderPage::fullPage(const QList<tlistiteminfo>& todayList,
                                  const QList<tlistiteminfo>& recentList, const ReminderToday& today,
                                  const QList<tlistiteminfo>& missedList)
{
    QString page = kHead + kLineEnd + kBodyOpen + kLineEnd;
    // Missed birthdays come before today's and the coming ones, matching the order ReminderNotice
    // uses for its summary.
    if (!missedList.isEmpty()) {
        page += kMissedHeading + kLineEnd;
        // The count paragraph appears only above five people: six give 一共6人, five give none.
        if (missedList.size() > 5)
            page += countParagraph(missedList.size()) + kLineEnd;
        page += kLineBreak + kLineEnd;
        for (const tlistiteminfo& item : missedList)
            page += missedItem(item, today);
    }
    // Unlike the other two sections, today's has no extra break between its heading and its first
    // person.
    if (!todayList.isEmpty()) {
        page += kTodayHeading + kLineEnd;
        if (todayList.size() > 5)
            page += countParagraph(todayList.size()) + kLineEnd;
        for (const tlistiteminfo& item : todayList) {
            // The lists are already exact: every entry is written where it was put.
            page += infoItem(item, ReminderTexts::AgeText(item, today), today);
        }
    }
    if (!recentList.isEmpty()) {
        page += kComingHeading + kLineEnd;
        if (recentList.size() > 5)
            page += countParagraph(recentList.size()) + kLineEnd;
        page += kLineBreak + kLineEnd;
        for (const tlistiteminfo& item : recentList) {
            page += infoItem(item, ReminderTexts::AgeText(item, today), today);
        }
    }
    page += kBodyClose + kLineEnd + kDocumentClose + kLineEnd;
    return Gbk::encode(page);
}

QString ReminderPage::infoItem(const tlistiteminfo& item, const QString& ageText, const ReminderToday& today)
{
    NotifierLog::info("wriete_infoitem");
    return personBlock(item, ReminderTexts::ItemDateText(item, ageText, today));
}

QString ReminderPage::missedItem(const tlistiteminfo& item, const ReminderToday& today)
{
    return personBlock(item, ReminderTexts::MissedDateText(item, today));
}

namespace {

QString personBlock(const tlistiteminfo& item, const QString& dateText)
{
    // The name and the date text are both escaped; six non-breaking spaces separate them.
    QString block = QStringLiteral("<p class=MsoNormal><b><span style='font-family:宋体'>%1</span></b><span "
                                   "lang=EN-US>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</span><span "
                                   "style='font-family:宋体'>%2</span></p>")
                        .arg(ReminderPage::escape(item.fname), ReminderPage::escape(dateText)) +
                    kLineEnd;
    // The labels keep this fixed order. Each value is escaped here, except the note, which
    // noteHtml escapes and also breaks into lines.
    const std::pair<QString, QString> fields[] = {
        {QStringLiteral("性别："), ReminderPage::escape(item.email2)},
        {QStringLiteral("电话："), ReminderPage::escape(item.telnum1)},
        {QStringLiteral("卡号："), ReminderPage::escape(item.cardnum)},
        {QStringLiteral("备注："), ReminderPage::noteHtml(item.fcaption)},
    };
    for (const auto& [label, value] : fields) {
        // An empty value drops its whole line; the name line always appears.
        if (!value.isEmpty())
            block += labelParagraph(label, value) + kLineEnd;
    }
    // The closing break separates one person from the next.
    return block + kLineBreak + kLineEnd;
}

} // namespace

QString ReminderPage::escape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Only & < > and " are replaced. Every other character, CR and LF included, is copied
    // unchanged, which leaves noteHtml's line ends for it to turn into breaks.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        case u'"':
            out += QStringLiteral("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString ReminderPage::noteHtml(const QString& note)
{
    // Notes typed on this desktop may end their lines with LF alone; each line end, CR LF
    // or single, becomes one break.
    QString html = escape(note);
    // CR LF must be replaced before the single characters. Otherwise "a\r\nb" would get two breaks
    // instead of becoming "a<br>b".
    html.replace(QStringLiteral("\r\n"), kLineBreak);
    html.replace(QLatin1Char('\n'), kLineBreak);
    html.replace(QLatin1Char('\r'), kLineBreak);
    return html;
}

bool ReminderPage::write(const QString& path, const QByteArray& bytes, QString* error)
{
    // The folder is taken from the given path, so write works for any path, not only filePath.
    const QString folder = QFileInfo(path).absolutePath();
    if (!PrivateFiles::makeFolder(folder)) {
        *error = QStringLiteral("无法创建文件夹");
        return false;
    }
    // The page is replaced whole, so a browser never reads half a page.
    QSaveFile file(path);
    // restrict is applied to the opened file before any bytes go into it.
    const bool opened = file.open(QIODevice::WriteOnly);
    if (opened)
        PrivateFiles::restrict(file); // the page lists names, phones and notes
    // A short write or a failed commit leaves the earlier file in place. An uncommitted QSaveFile
    // discards its temporary file.
    if (!opened || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

QString ReminderPage::writeErrorText(const QString& path, const QString& reason)
{
    // The path is shown with the platform's separators.
    return QStringLiteral("无法写入提醒页面文件“%1”：%2").arg(QDir::toNativeSeparators(path), reason);
}
