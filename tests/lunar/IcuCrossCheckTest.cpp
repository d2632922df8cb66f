#include "LunarYearsFile.h"
#include "maker/orv_datetime/orv_datetime.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <tuple>
#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace {

using Month = std::tuple<int, int, int>; // lunar year, month, leap flag

// ICU's Chinese calendar as an oracle that shares nothing with our table. It computes
// new moons and solar terms, and where one falls within minutes of Beijing midnight it
// lands on the neighbouring day.
class IcuChinese
{
public:
    IcuChinese()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_calendar.reset(icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(),
                                                       icu::Locale("zh_CN@calendar=chinese"), status));
        if (U_FAILURE(status))
            m_calendar.reset();
    }
    bool ok() const { return m_calendar != nullptr; }

    LunarDate lunarOf(const QDate& date)
    {
        UErrorCode status = U_ZERO_ERROR;
        // Noon UTC is the same day in Beijing, where ICU does its astronomy.
        const UDate noon = (static_cast<double>(QDate(1970, 1, 1).daysTo(date)) * 86400.0 + 43200.0) * 1000.0;
        m_calendar->setTime(noon, status);
        LunarDate lunar;
        lunar.year = m_calendar->get(UCAL_EXTENDED_YEAR, status) - 2637;
        lunar.month = m_calendar->get(UCAL_MONTH, status) + 1;
        lunar.day = m_calendar->get(UCAL_DATE, status);
        lunar.leap = m_calendar->get(UCAL_IS_LEAP_MONTH, status);
        return U_SUCCESS(status) ? lunar : LunarDate{};
    }

private:
    std::unique_ptr<icu::Calendar> m_calendar;
};

// The months (by the official calendar) on which ICU differs, with the number of days.
// Each pair of neighbours is one month boundary that ICU moves by a day: a new moon or a
// solar term within minutes of Beijing midnight (in 1917 that moves the leap month). The
// last one, 2057-09-28, is the new moon the data file notes: seconds before midnight.
const std::map<Month, int> kBorderlineMonths = {
    {{1917, 2, 1}, 29}, {{1917, 3, 0}, 30},  {{1922, 5, 1}, 29}, {{1922, 6, 0}, 30},  {{1954, 1, 0}, 30},
    {{1955, 2, 0}, 30}, {{1987, 6, 1}, 29},  {{1987, 7, 0}, 30}, {{1998, 12, 0}, 30}, {{2012, 7, 0}, 30},
    {{2018, 9, 0}, 1},  {{2018, 10, 0}, 29}, {{2027, 1, 0}, 30}, {{2029, 12, 0}, 1},  {{2030, 1, 0}, 29},
    {{2057, 9, 0}, 30}, {{2070, 2, 0}, 30},
};

std::string Text(const LunarDate& date)
{
    return std::to_string(date.year) + (date.leap ? "-leap" : "-") + std::to_string(date.month) + "-" +
           std::to_string(date.day);
}

} // namespace

TEST(IcuCrossCheck, AgreesOnEveryDayOutsideTheKnownBorderlineMonths)
{
    const LunarYearsFile& file = LunarYearsFile::instance();
    ASSERT_TRUE(file.error.isEmpty()) << file.error.toStdString();
    IcuChinese icu;
    ASSERT_TRUE(icu.ok());

    std::map<Month, int> disagreeing;
    for (const LunarDay& day : file.days) {
        LunarDate ours;
        GDateToPDate(day.gregorian.year(), day.gregorian.month(), day.gregorian.day(), &ours.year,
                     &ours.month, &ours.day, &ours.leap);
        const LunarDate theirs = icu.lunarOf(day.gregorian);
        if (theirs == ours)
            continue;
        const Month month{ours.year, ours.month, ours.leap};
        ++disagreeing[month];
        EXPECT_TRUE(kBorderlineMonths.contains(month)) << day.gregorian.toString(Qt::ISODate).toStdString()
                                                       << ": ours " << Text(ours) << ", ICU " << Text(theirs);
    }
    EXPECT_EQ(disagreeing, kBorderlineMonths);
}
