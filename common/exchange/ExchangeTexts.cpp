/*
 * Builds the fixed Chinese texts the record-file and phone-list code shows. Each function only
 * joins its arguments into a literal, and nothing is kept between calls.
 */
#include "common/exchange/ExchangeTexts.h"

namespace ExchangeTexts {

QString createFailed(const QString& fileName)
{
    return QStringLiteral("不好意思，创建文件“") + fileName + QStringLiteral("”失败！");
}

QString writeFailed()
{
    return QStringLiteral("导出过程中有异常，写入文件失败！");
}

QString exportDone(int records)
{
    return QStringLiteral("导出完成！一共导出") + QString::number(records) + QStringLiteral("个人的生日记录");
}

QString currentExportDone(const QString& name)
{
    return QStringLiteral("成功导出") + name + QStringLiteral("的生日记录");
}

QString contactsDone(int people)
{
    return QStringLiteral("导出完成！一共导出%1个联系人").arg(people);
}

QString calendarDone(int people, int events)
{
    return QStringLiteral("导出完成！一共导出%1个人的生日，共%2个日历事件").arg(people).arg(events);
}

QString versionTooNew()
{
    return QStringLiteral("不好意思啊，你的文件版本太高，\r看来你需要跟某某人联系，弄个新版本程序来处理！");
}

QString fileMissing()
{
    return QStringLiteral("文件不存在!");
}

QString replacedNote(int replaced)
{
    // The empty result for zero or fewer lets callers append the note to every closing message,
    // whether or not anything was replaced.
    if (replaced <= 0)
        return QString();
    return QStringLiteral("\r注意：有") + QString::number(replaced) +
           QStringLiteral("个字符无法用GBK编码保存，已替换为“?”");
}

} // namespace ExchangeTexts
