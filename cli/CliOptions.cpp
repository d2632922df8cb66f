/*
 * Turns brivano's argument list into a CliOptions. parse walks the arguments once: it reads option
 * names, with a value after '=' or in the next argument, then the command word, then one file name
 * for the commands that take one. Parser::apply checks and stores each value. After the walk,
 * checkAgainstCommand rejects options the command does not take, and a missing file. The first
 * failure's message goes into error and parse returns at once; help and version also end the walk
 * when seen.
 */
#include "cli/CliOptions.h"

#include "cli/CliTexts.h"

#include <QHash>
#include <QSet>

namespace {

using Command = CliOptions::Command;

const QHash<QString, Command>& commands()
{
    // The command words; the first argument that is not an option must be one of these.
    static const QHash<QString, Command> table = {
        {QStringLiteral("due"), Command::Due},       {QStringLiteral("list"), Command::List},
        {QStringLiteral("import"), Command::Import}, {QStringLiteral("export"), Command::Export},
        {QStringLiteral("phones"), Command::Phones},
    };
    return table;
}

// The options each command takes besides the common ones.
const QHash<Command, QSet<QString>>& commandOptions()
{
    // --database, --password-file and --wait are allowed with every command and are checked in
    // checkAgainstCommand, not listed here.
    static const QHash<Command, QSet<QString>> table = {
        {Command::Due, {QStringLiteral("--days"), QStringLiteral("--date"), QStringLiteral("--json")}},
        {Command::List, {QStringLiteral("--search"), QStringLiteral("--json"), QStringLiteral("--csv")}},
        {Command::Import, {QStringLiteral("--on-conflict")}},
        {Command::Export, {QStringLiteral("--format"), QStringLiteral("--years")}},
        {Command::Phones, {QStringLiteral("--csv")}},
    };
    return table;
}

// Options that take a value, as --name=value or as the next argument.
const QSet<QString>& valueOptions()
{
    static const QSet<QString> set = {
        QStringLiteral("--days"),        QStringLiteral("--date"),          QStringLiteral("--search"),
        QStringLiteral("--on-conflict"), QStringLiteral("--format"),        QStringLiteral("--years"),
        QStringLiteral("--database"),    QStringLiteral("--password-file"), QStringLiteral("--wait"),
    };
    return set;
}

// Options with no value; written with '=', they count as unknown.
const QSet<QString>& flagOptions()
{
    static const QSet<QString> set = {QStringLiteral("--json"), QStringLiteral("--csv")};
    return set;
}

bool isPasswordOption(const QString& name)
{
    return name == QLatin1String("--password") || name == QLatin1String("-p") ||
           name == QLatin1String("--psw");
}

// Whole decimal numbers within [min, max] only: "12x", an empty string, or 3661 for --days all
// give no value.
std::optional<int> number(const QString& text, int min, int max)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return value;
}

struct Parser
{
    CliOptions& o;
    // Option names in the order met, duplicates kept, for the check against the command.
    QList<QString> seen;

    // Keeps only the first message and always returns false, so callers can return its result
    // directly.
    bool fail(const QString& message)
    {
        if (o.error.isEmpty())
            o.error = message;
        return false;
    }

    bool apply(const QString& name, const QString& value)
    {
        if (name == QLatin1String("--days")) {
            o.days = number(value, 0, 3660);
            // The test is on presence, so --days 0 is accepted; a value out of range leaves days
            // empty and fails.
            return o.days || fail(CliTexts::badValue(name, value));
        }
        if (name == QLatin1String("--date")) {
            // Only ISO year-month-day text parses, and an impossible day of the month makes the
            // date invalid.
            const QDate d = QDate::fromString(value, Qt::ISODate);
            if (!d.isValid())
                return fail(CliTexts::badValue(name, value));
            o.date = d;
            return true;
        }
        if (name == QLatin1String("--years")) {
            const std::optional<int> years = number(value, 1, 100);
            if (!years)
                return fail(CliTexts::badValue(name, value));
            o.years = *years;
            return true;
        }
        if (name == QLatin1String("--wait")) {
            const std::optional<int> wait = number(value, 0, 3600);
            if (!wait)
                return fail(CliTexts::badValue(name, value));
            o.waitSeconds = *wait;
            return true;
        }
        if (name == QLatin1String("--on-conflict")) {
            static const QHash<QString, TReplaceRecordConfirmResult> answers = {
                {QStringLiteral("skip"), rcrIngnore},
                {QStringLiteral("replace"), rcrReplace},
                {QStringLiteral("merge"), rcrMerge},
                {QStringLiteral("add"), rcrAppendNew},
            };
            // Any word outside these four fails; the stored value is the matching
            // TReplaceRecordConfirmResult.
            if (!answers.contains(value))
                return fail(CliTexts::badValue(name, value));
            o.onConflict = answers.value(value);
            return true;
        }
        if (name == QLatin1String("--format")) {
            static const QHash<QString, CliOptions::Format> formats = {
                {QStringLiteral("ntd"), CliOptions::Format::Ntd},
                {QStringLiteral("csv"), CliOptions::Format::Csv},
                {QStringLiteral("vcf"), CliOptions::Format::VCard},
                {QStringLiteral("ics"), CliOptions::Format::ICalendar},
            };
            if (!formats.contains(value))
                return fail(CliTexts::badValue(name, value));
            o.format = formats.value(value);
            return true;
        }
        // Text options are stored as given, unchecked; a name with no branch here succeeds without
        // storing anything.
        if (name == QLatin1String("--search"))
            o.search = value;
        else if (name == QLatin1String("--database"))
            o.database = value;
        else if (name == QLatin1String("--password-file"))
            o.passwordFile = value;
        else if (name == QLatin1String("--json"))
            o.json = true;
        else if (name == QLatin1String("--csv"))
            o.csv = true;
        return true;
    }

    bool checkAgainstCommand()
    {
        if (o.command == Command::None)
            return fail(CliTexts::usage());
        const QSet<QString> allowed = commandOptions().value(o.command);
        // An option given with a command that does not take it fails, for example --json with
        // export.
        for (const QString& name : std::as_const(seen)) {
            const bool common = name == QLatin1String("--database") ||
                                name == QLatin1String("--password-file") || name == QLatin1String("--wait");
            if (!common && !allowed.contains(name))
                return fail(CliTexts::optionNotForCommand(name));
        }
        // list takes --json or --csv but not both; the message names --csv.
        if (o.command == Command::List && o.json && o.csv)
            return fail(CliTexts::optionNotForCommand(QStringLiteral("--csv")));
        const bool needsFile =
            o.command == Command::Import || o.command == Command::Export || o.command == Command::Phones;
        if (needsFile && o.file.isEmpty())
            return fail(CliTexts::missingFile());
        return true;
    }
};

} // namespace

CliOptions CliOptions::parse(const QStringList& arguments)
{
    CliOptions o;
    Parser p{o, {}};
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        // After a bare "--", every argument, even one starting with '-', is taken as the command
        // or the file.
        if (!optionsEnded && arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // A lone "-" has size 1 and is taken as a positional argument.
        if (!optionsEnded && arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            const qsizetype eq = arg.indexOf(QLatin1Char('='));
            const QString name = eq < 0 ? arg : arg.left(eq);
            // Within each option, this is checked first, on the name before any '='.
            if (isPasswordOption(name) || name.startsWith(QLatin1String("--password="))) {
                p.fail(CliTexts::passwordOnCommandLine());
                return o;
            }
            // Help and version return at once, so later arguments, even bad ones, are never
            // examined.
            if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
                o.command = Command::Help;
                return o;
            }
            if (name == QLatin1String("--version")) {
                o.command = Command::Version;
                return o;
            }
            if (valueOptions().contains(name)) {
                QString value;
                // With '=' the value may be empty, as in --search=; without '=' the next argument
                // is taken, even if it begins with '-'.
                if (eq >= 0) {
                    value = arg.mid(eq + 1);
                } else if (i + 1 < arguments.size()) {
                    value = arguments[++i];
                } else {
                    p.fail(CliTexts::missingValue(name));
                    return o;
                }
                p.seen.append(name);
                if (!p.apply(name, value))
                    return o;
                continue;
            }
            if (flagOptions().contains(name) && eq < 0) {
                p.seen.append(name);
                p.apply(name, QString());
                continue;
            }
            p.fail(CliTexts::unknownOption(arg));
            return o;
        }
        // The first positional argument is the command word.
        if (o.command == Command::None) {
            if (!commands().contains(arg)) {
                p.fail(CliTexts::unknownCommand(arg));
                return o;
            }
            o.command = commands().value(arg);
            continue;
        }
        // Example: export out.ics --years=5 sets Export, then out.ics as the file, then years 5; a
        // second file name fails as an extra argument.
        const bool takesFile =
            o.command == Command::Import || o.command == Command::Export || o.command == Command::Phones;
        if (takesFile && o.file.isEmpty()) {
            o.file = arg;
            continue;
        }
        p.fail(CliTexts::extraArgument(arg));
        return o;
    }
    // The result of this check is not used here; its failure shows only in o.error.
    p.checkAgainstCommand();
    return o;
}

CliOptions::Format CliOptions::exportFormat() const
{
    // An explicit --format wins over the file's ending.
    if (format != Format::ByExtension)
        return format;
    // Case is ignored, so "List.VCF" gives VCard; a name with none of these endings gives Ntd.
    const QString lower = file.toLower();
    if (lower.endsWith(QLatin1String(".csv")))
        return Format::Csv;
    if (lower.endsWith(QLatin1String(".vcf")) || lower.endsWith(QLatin1String(".vcard")))
        return Format::VCard;
    if (lower.endsWith(QLatin1String(".ics")))
        return Format::ICalendar;
    return Format::Ntd;
}
