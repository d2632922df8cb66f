/*
 * Turns the name and filter that a save dialog returned into a file path and a CSV flag. It also
 * supplies the preset names, dialog filters, settings keys and refusal texts the export commands
 * use. Most preset names start from DateDashText's date text, and a person's name goes through
 * fileSafe before it becomes part of a file name.
 */
#include "common/exchange/ExportTargets.h"

#include "common/settings/TextHelpers.h"

#include <QFileInfo>

namespace ExportTargets {

namespace {
const QString kProduct = QStringLiteral("Brivano");

// A person's name may hold characters a file name cannot.
QString fileSafe(QString name)
{
    // Only '/' and NUL are replaced; every other character of the name is kept as typed.
    return name.replace(u'/', u'_').replace(QChar(0), u'_');
}
} // namespace

QString recordFilter()
{
    return QStringLiteral("Brivano数据文件|*.ntd|CSV(逗号分隔)(*.csv)|*.csv|所有文件(*.*)|*.*");
}

QString phoneFilter()
{
    return QStringLiteral("电话号码TXT文件(*.txt)|*.txt|电话号码CSV(逗号分隔)文件(*.csv)|*.csv");
}

QString withExtension(const QString& name, const QString& extension)
{
    // The test ignores case, so "list.csv" stays as it is when ".CSV" is asked for, instead of
    // becoming "list.csv.CSV".
    return name.endsWith(extension, Qt::CaseInsensitive) ? name : name + extension;
}

bool hasExtension(const QString& name, const QString& upperExtension)
{
    // The suffix is the text after the last dot, so "a.tar.csv" gives "csv", which matches ".CSV"
    // once the dot is added and it is upper-cased. A name without a dot never matches.
    const QString suffix = QFileInfo(name).suffix();
    return !suffix.isEmpty() && (u'.' + suffix).toUpper() == upperExtension;
}

Target recordTarget(const QString& chosen, int filterIndex)
{
    // Either hint alone makes the file CSV. "x.csv" chosen under the first filter is still CSV,
    // while "x" under the first or third filter becomes "x.ntd".
    const bool csv = filterIndex == 2 || hasExtension(chosen, QStringLiteral(".CSV"));
    return {withExtension(chosen, csv ? QStringLiteral(".CSV") : QStringLiteral(".ntd")), csv};
}

Target phoneTarget(const QString& chosen, int filterIndex)
{
    const bool csv = filterIndex == 2 || hasExtension(chosen, QStringLiteral(".CSV"));
    return {withExtension(chosen, csv ? QStringLiteral(".CSV") : QStringLiteral(".TXT")), csv};
}

QString allRecordsName(const QDateTime& now)
{
    // Hour and minute are not zero-padded, so 9:05 gives "_9-5".
    return DateDashText(now.date()) +
           QStringLiteral("_%1-%2所有生日记录").arg(now.time().hour()).arg(now.time().minute());
}

QString currentResultName(const QDateTime& now, bool recentView)
{
    if (recentView)
        return DateDashText(now.date()) + QStringLiteral("最近生日记录");
    return DateDashText(now.date()) +
           QStringLiteral("_%1-%2搜索结果生日记录").arg(now.time().hour()).arg(now.time().minute());
}

QString singleRecordName(const QString& personName)
{
    return fileSafe(personName) + QStringLiteral("生日记录");
}

QString csvAllName(const QDateTime& now, bool recentView)
{
    return DateDashText(now.date()) +
           (recentView ? QStringLiteral("最近生日记录") : QStringLiteral("所有生日记录")) +
           QStringLiteral(".csv");
}

QString phoneListName(const QDate& today)
{
    // This name formats the date itself, with a trailing dash, instead of going through
    // DateDashText.
    return today.toString(QStringLiteral("yyyy-MM-dd-")) + QStringLiteral("所有电话号码导出");
}

QString vCardName(const QDate& today)
{
    return DateDashText(today) + QStringLiteral("生日联系人");
}

QString iCalendarName(const QDate& today)
{
    return DateDashText(today) + QStringLiteral("生日日历");
}

QString sendSingleName(const QString& personName)
{
    // Unlike the preset dialog names, the two send names already include the ".ntd" extension.
    return fileSafe(personName) + QStringLiteral("生日记录.ntd");
}

QString sendAllName(const QDate& today, bool recentView)
{
    return DateDashText(today) +
           (recentView ? QStringLiteral("最近生日记录.") : QStringLiteral("所有生日记录.")) +
           QStringLiteral("ntd");
}

QString vCardFilter()
{
    return QStringLiteral("vCard联系人文件|*.vcf|所有文件|*.*");
}

QString iCalendarFilter()
{
    return QStringLiteral("iCalendar日历文件|*.ics|所有文件|*.*");
}

Target vCardTarget(const QString& chosen, int)
{
    // The filter index is ignored; the extension is added whatever filter was chosen.
    return {withExtension(chosen, QStringLiteral(".vcf")), false};
}

Target iCalendarTarget(const QString& chosen, int)
{
    return {withExtension(chosen, QStringLiteral(".ics")), false};
}

QString recordFolderValue()
{
    return QStringLiteral("mgrrecordfiledir");
}

QString phoneFolderValue()
{
    return QStringLiteral("mgrphonelistdir");
}

QString overwriteQuestion()
{
    return QStringLiteral("你要指定的文件已经存在，可能包含有以前的记录，要覆盖它吗？");
}

QString singleAsCsvRefused()
{
    return QStringLiteral("不好意思，单条记录建议还是保存为%1专用格式文件").arg(kProduct);
}

QString csvOverRecordFileRefused()
{
    return QStringLiteral("不好意思，请选择其它文件，这个文件是%1专用格式文件，禁止覆盖！").arg(kProduct);
}

} // namespace ExportTargets
