/*
 * Holds every user-facing text of brivano: the usage page that --help prints to standard output,
 * and the one-line messages that CliProgram, the option parsing and the database opening send to
 * standard error. Each function builds its text fresh and inserts the option, value, path or
 * reason it is given through QString::arg.
 */
#include "cli/CliTexts.h"

namespace CliTexts {

// The numbered exit statuses at the end describe what CliProgram returns through exitCode, so a
// change to the CliExit values needs the same change here. Status 6, for instance, covers both a
// missing import file and one that refuseNonRecordFile rejects.
QString usage()
{
    return QStringLiteral(
        "用法：brivano 命令 [选项]\n"
        "\n"
        "命令：\n"
        "  due [--days N] [--date YYYY-MM-DD] [--json]\n"
        "                 今天和最近过生日的人（与提醒程序相同的规则和文字）\n"
        "  list [--search 文字] [--json | --csv]\n"
        "                 所有记录，或姓名、备注、电话、卡号、积分包含该文字的记录\n"
        "  import 文件 [--on-conflict skip|replace|merge|add]\n"
        "                 导入生日记录文件（.ntd 或 .csv），同名不同内容时按选项处理，默认 skip\n"
        "  export 文件 [--format ntd|csv|vcf|ics] [--years N]\n"
        "                 导出所有记录；vcf 为 vCard 联系人，ics 为 iCalendar 日历（农历生日写 N 年，默认 "
        "10）\n"
        "  phones 文件 [--csv]\n"
        "                 导出所有电话号码列表\n"
        "\n"
        "通用选项：\n"
        "  --database 路径       使用该数据库文件，默认为设置中的数据库\n"
        "  --password-file 文件  从该文件的第一行读取数据库密码\n"
        "  --wait 秒数           数据库被其他程序占用时最多等待的秒数，默认 10\n"
        "  --help                显示本说明\n"
        "  --version             显示版本\n"
        "\n"
        "密码依次取自 --password-file、设置中保存的密码、终端输入（不回显），从不取自命令行。\n"
        "\n"
        "退出状态：0 成功；1 导入没有保存任何记录；2 命令行错误；3 数据库不存在或无法打开；\n"
        "4 密码错误；5 数据库被其他程序占用；6 导入的文件不存在或不是生日记录文件；7 无法写入目标文件；\n"
        "8 导入时无法保存记录（之前保存的记录保留）。\n");
}

QString unknownCommand(const QString& command)
{
    return QStringLiteral("未知的命令：%1（brivano --help 显示用法）").arg(command);
}

QString unknownOption(const QString& option)
{
    return QStringLiteral("未知的选项：%1（brivano --help 显示用法）").arg(option);
}

QString missingValue(const QString& option)
{
    return QStringLiteral("选项%1缺少取值").arg(option);
}

// Both values go through one arg call, so a percent sequence inside the option cannot be taken as
// the placeholder for the value.
QString badValue(const QString& option, const QString& value)
{
    return QStringLiteral("选项%1的取值无效：%2").arg(option, value);
}

QString missingFile()
{
    return QStringLiteral("缺少文件名（brivano --help 显示用法）");
}

QString extraArgument(const QString& argument)
{
    return QStringLiteral("多余的参数：%1").arg(argument);
}

QString passwordOnCommandLine()
{
    return QStringLiteral("密码不能写在命令行上：请用--password-file指定密码文件，或在终端输入。");
}

QString optionNotForCommand(const QString& option)
{
    return QStringLiteral("选项%1不能用于这个命令").arg(option);
}

QString databaseMissing(const QString& path)
{
    return QStringLiteral("数据库文件不存在：%1").arg(path);
}

// The reason goes on its own line below the path.
QString databaseUnreadable(const QString& path, const QString& reason)
{
    return QStringLiteral("打开数据文件失败：%1\n原因：%2").arg(path, reason);
}

QString wrongPassword(const QString& path)
{
    return QStringLiteral("数据库密码错误：%1").arg(path);
}

QString databaseBusy(const QString& path)
{
    return QStringLiteral("数据库正被其他程序使用，请稍后再试：%1").arg(path);
}

QString passwordFileUnreadable(const QString& path)
{
    return QStringLiteral("无法读取密码文件：%1").arg(path);
}

// There is no line end, so the typed input follows the prompt on the same line.
QString passwordPrompt()
{
    return QStringLiteral("请输入数据库密码：");
}

QString importFileMissing(const QString& path)
{
    return QStringLiteral("要导入的文件不存在：%1").arg(path);
}

QString noRecordsInFile(const QString& path)
{
    return QStringLiteral("文件中没有生日记录，它可能不是生日记录文件：%1").arg(path);
}

QString databaseError(const QString& reason)
{
    return QStringLiteral("数据库错误：%1").arg(reason);
}

} // namespace CliTexts
