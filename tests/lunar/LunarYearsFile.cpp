/*
 * Reads the calendar data file into one flat, ordered list of days for the tests. Each non-comment
 * line is one lunar year: its number, the Gregorian date of its first day, its leap month index or
 * 0, and comma-separated month lengths. Reading stops at the first error, which is kept in error.
 * instance parses once and returns the same object afterwards.
 */
#include "LunarYearsFile.h"

#include <QFile>
#include <QTextStream>

namespace {

QString ReadYear(const QString& line, std::vector<LunarDay>& days)
{
    const QStringList fields = line.split(QLatin1Char('\t'));
    if (fields.size() != 4)
        return QStringLiteral("bad line: ") + line;
    const int year = fields[0].toInt();
    QDate day = QDate::fromString(fields[1], Qt::ISODate);
    const int leapMonth = fields[2].toInt();
    if (!days.empty() && days.back().gregorian.addDays(1) != day)
        return QStringLiteral("year does not follow the one before: ") + line;
    const QStringList lengths = fields[3].split(QLatin1Char(','));
    int month = 0;
    for (int i = 0; i < lengths.size(); ++i) {
        // leapMonth indexes the lengths list: with leapMonth 4, entries 0 to 3 are months 1 to 4
        // and entry 4 repeats month 4 as its leap month. A leap year therefore has 13 entries and
        // still ends at month 12.
        const bool leap = leapMonth != 0 && i == leapMonth;
        month = leap ? month : month + 1;
        const int length = lengths[i].toInt();
        for (int d = 1; d <= length; ++d) {
            days.push_back({day, {year, month, d, leap ? 1 : 0}, length});
            day = day.addDays(1);
        }
    }
    return month == 12 ? QString() : QStringLiteral("not twelve months: ") + line;
}

LunarYearsFile Read()
{
    LunarYearsFile file;
    QFile tsv(QStringLiteral(BRIVANO_DATA_DIR "/lunar_years.tsv"));
    if (!tsv.open(QIODevice::ReadOnly | QIODevice::Text)) {
        file.error = QStringLiteral("cannot open ") + tsv.fileName();
        return file;
    }
    QTextStream in(&tsv);
    while (!in.atEnd() && file.error.isEmpty()) {
        const QString line = in.readLine();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            file.error = ReadYear(line, file.days);
    }
    return file;
}

} // namespace

const LunarYearsFile& LunarYearsFile::instance()
{
    static const LunarYearsFile file = Read();
    return file;
}
