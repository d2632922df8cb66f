#pragma once

#include "common/services/Lunar.h"

#include <QDate>
#include <QString>
#include <vector>

// The calendar read straight from data/lunar_years.tsv, with no code shared with the
// library's table generator, so that the tests compare the library against the file
// itself.
struct LunarDay
{
    QDate gregorian;
    LunarDate lunar;
    int monthLength = 0;
};

struct LunarYearsFile
{
    std::vector<LunarDay> days; // every day of the file, in order
    QString error;              // set when the file cannot be read as a chained calendar

    static const LunarYearsFile& instance();
};
