// Build-time tool: turns data/lunar_years.tsv into the compiled year table of
// liborv_datetime. It refuses a file whose rows do not chain (each new year must fall on
// the day after the last day of the year before), so a typo in the data stops the build
// instead of shifting every later date.

#include "CivilDays.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct YearRow
{
    int year = 0;
    int32_t newYearDay = 0;
    int leapMonth = 0;
    unsigned longMonths = 0; // bit i set: the i-th month of the year (in order) has 30 days
    int monthCount = 0;
    int dayCount = 0;
};

[[noreturn]] void Fail(int lineNo, const std::string& why)
{
    std::cerr << "lunar_years.tsv:" << lineNo << ": " << why << '\n';
    std::exit(1);
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

int ToInt(const std::string& text, int lineNo)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        Fail(lineNo, "not a number: '" + text + "'");
    return std::stoi(text);
}

YearRow ParseRow(const std::string& line, int lineNo)
{
    const auto fields = Split(line, '\t');
    if (fields.size() != 4)
        Fail(lineNo, "expected 4 tab-separated fields");
    YearRow row;
    row.year = ToInt(fields[0], lineNo);
    const auto date = Split(fields[1], '-');
    if (date.size() != 3)
        Fail(lineNo, "new year is not YYYY-MM-DD");
    const int y = ToInt(date[0], lineNo), m = ToInt(date[1], lineNo), d = ToInt(date[2], lineNo);
    if (!orv::IsGregorianDate(y, m, d))
        Fail(lineNo, "new year is not a date");
    row.newYearDay = orv::DaysFromCivil(y, m, d);
    row.leapMonth = ToInt(fields[2], lineNo);
    if (row.leapMonth > 12)
        Fail(lineNo, "leap month above 12");
    const auto lengths = Split(fields[3], ',');
    row.monthCount = static_cast<int>(lengths.size());
    if (row.monthCount != (row.leapMonth ? 13 : 12))
        Fail(lineNo, "month count does not match the leap month");
    for (int i = 0; i < row.monthCount; ++i) {
        const int length = ToInt(lengths[i], lineNo);
        if (length != 29 && length != 30)
            Fail(lineNo, "a month of neither 29 nor 30 days");
        row.longMonths |= (length == 30 ? 1u : 0u) << i;
        row.dayCount += length;
    }
    return row;
}

std::vector<YearRow> ReadTable(const char* path)
{
    std::ifstream in(path);
    if (!in)
        Fail(0, std::string("cannot open ") + path);
    std::vector<YearRow> rows;
    std::string line;
    for (int lineNo = 1; std::getline(in, line); ++lineNo) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        YearRow row = ParseRow(line, lineNo);
        if (!rows.empty()) {
            if (row.year != rows.back().year + 1)
                Fail(lineNo, "years are not consecutive");
            if (row.newYearDay != rows.back().newYearDay + rows.back().dayCount)
                Fail(lineNo, "new year does not follow the last day of the year before");
        }
        rows.push_back(row);
    }
    if (rows.empty())
        Fail(0, "no years");
    return rows;
}

void WriteTable(const std::vector<YearRow>& rows, std::ostream& out)
{
    out << "// Generated from data/lunar_years.tsv by LunarTableGen; do not edit.\n"
        << "// { first day (days since 1970-01-01), 30-day months as bits in order, leap month }\n"
        << "constexpr int32_t kFirstLunarYear = " << rows.front().year << ";\n"
        << "constexpr int32_t kLastLunarYear = " << rows.back().year << ";\n"
        << "constexpr LunarYearRow kLunarYears[] = {\n";
    for (const YearRow& row : rows)
        out << "    {" << row.newYearDay << ", 0x" << std::hex << row.longMonths << std::dec << ", "
            << row.leapMonth << "}, // " << row.year << '\n';
    // One row past the end: its first day closes the last year, so every year's length
    // is the difference of two neighbours and lookups never need a bounds special case.
    out << "    {" << rows.back().newYearDay + rows.back().dayCount << ", 0x0, 0},\n};\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: LunarTableGen lunar_years.tsv output.inc\n";
        return 2;
    }
    const auto rows = ReadTable(argv[1]);
    const std::string target = argv[2];
    const std::string temp = target + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        WriteTable(rows, out);
        out.flush();
        if (!out) {
            std::cerr << "cannot write " << temp << '\n';
            return 1;
        }
    }
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        std::cerr << "cannot rename " << temp << '\n';
        return 1;
    }
    return 0;
}
