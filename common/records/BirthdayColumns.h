#pragma once

#include <QLatin1StringView>

// The columns of table BirthDay, spelled as stored. Every statement, reader and writer
// names a column through here, so a column's spelling lives in one place.
namespace BirthdayColumns {

inline constexpr QLatin1StringView Table{"BirthDay"};

inline constexpr QLatin1StringView IID{"IID"};
inline constexpr QLatin1StringView FName{"FName"};
inline constexpr QLatin1StringView BYear{"BYear"};
inline constexpr QLatin1StringView BMonth{"BMonth"}; // negative: a lunar leap month
inline constexpr QLatin1StringView BDay{"BDay"};
inline constexpr QLatin1StringView FCaption{"FCaption"};     // the note
inline constexpr QLatin1StringView FGregorian{"FGregorian"}; // Jet Boolean: -1 true, <>0 read as true
inline constexpr QLatin1StringView TelNum1{"TelNum1"};       // the mobile number
inline constexpr QLatin1StringView TelNum2{"TelNum2"};
inline constexpr QLatin1StringView EMail1{"EMail1"};
inline constexpr QLatin1StringView EMail2{"EMail2"}; // the sex
inline constexpr QLatin1StringView cardnum{"cardnum"};
inline constexpr QLatin1StringView accountvalue{"accountvalue"};   // the points
inline constexpr QLatin1StringView multiselcheck{"multiselcheck"}; // ticked in the batch window

} // namespace BirthdayColumns
