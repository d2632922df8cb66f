#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// A dotted version such as 2.6.7.25, compared number by number: 2.10 is newer than 2.9,
// and missing trailing numbers count as 0 (2.6 equals 2.6.0). Only plain decimal numbers
// of at most nine digits each, at most eight of them, are versions: a text that could
// mean something else (a sign, a blank, an empty part, a number too large to compare
// exactly) is not one.
class UpdateVersion
{
public:
    static constexpr std::size_t kMaxParts = 8;
    static constexpr std::size_t kMaxDigits = 9;

    UpdateVersion() = default;
    static std::optional<UpdateVersion> parse(std::string_view text);

    friend bool operator<(const UpdateVersion& a, const UpdateVersion& b) { return a.m_parts < b.m_parts; }
    friend bool operator==(const UpdateVersion& a, const UpdateVersion& b) { return a.m_parts == b.m_parts; }

private:
    std::array<std::uint32_t, kMaxParts> m_parts{}; // unused places stay 0
};
