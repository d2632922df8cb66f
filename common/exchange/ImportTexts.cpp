/*
 * Builds the import's Chinese message texts from a path, a count, names or one record; nothing is
 * kept between calls.
 */
#include "common/exchange/ImportTexts.h"

#include "common/records/TPersonInfoRecord.h"

namespace ImportTexts {

namespace {
constexpr int kNamesShown = 10;
constexpr int kNamesCounted = 32;
} // namespace

QString pickedFileMissing()
{
    return QStringLiteral("不好意思，你指定的文件不存在！");
}

QString confirmImport(const QString& path)
{
    return QStringLiteral("确认要把\"") + path + QStringLiteral("\"记录导入吗?");
}

QString saveFailed(const QString& name)
{
    return QStringLiteral("导入") + name + QStringLiteral("的记录失败，继续导入其它生日记录吗?");
}

QString nothingStoredAllIdentical()
{
    return QStringLiteral("哈哈哈！导入的记录已经存在并且都是相同的，所以一条都没有导入！");
}

QString nothingStored()
{
    return QStringLiteral("啊！一条都没有导入！");
}

QString imported(int count)
{
    return QStringLiteral("哈哈哈，恭喜恭喜！导入成功！一共导入") + QString::number(count) +
           QStringLiteral("个人的生日记录");
}

QString identicalList(const QStringList& names)
{
    QString text = QStringLiteral("以下人员存在相同记录：\r");
    // Fifteen names give the first ten, each followed by a break, then five dots. Names after the
    // 32nd add nothing.
    for (qsizetype i = 0; i < names.size() && i < kNamesCounted; ++i)
        text += i < kNamesShown ? names.at(i) + u'\r' : QStringLiteral(".");
    return text;
}

QString formatError(const QString& lastLine)
{
    return QStringLiteral("导入失败，可能是数据格式不对！\r错误行:\"") + lastLine +
           QStringLiteral("\"\r如果你觉得数据比较重要，可以直接跟软件开发者联系！");
}

QString recordDescription(const TPersonInfoRecord& r)
{
    // The calendar kind comes first, then the year, month and day as the record stores them.
    QString text = r.FGregorian ? QStringLiteral("阳历 ") : QStringLiteral("农历 ");
    text +=
        r.BYear + QStringLiteral("年") + r.BMonth + QStringLiteral("月") + r.BDay + QStringLiteral("日，");
    // An empty phone shows as "(空)", so the line always names the field.
    text += QStringLiteral(" 电话:") + (r.TelNum1.isEmpty() ? QStringLiteral("(空)") : r.TelNum1);
    if (!r.cardnum.isEmpty())
        text += QStringLiteral(" 卡号:") + r.cardnum;
    // A balance of "0" is left out, the same as an empty one.
    if (!r.accountvalue.isEmpty() && r.accountvalue != QStringLiteral("0"))
        text += QStringLiteral(" 积分:") + r.accountvalue;
    // The note always follows on its own line after CR LF, even when it is empty.
    text += QStringLiteral("\r\n备注：") + r.FCaption;
    return text;
}

} // namespace ImportTexts
