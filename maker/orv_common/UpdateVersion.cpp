/*
 * Reads a version text one character at a time into at most eight numbers, and refuses any text
 * that is not dotted decimal.
 */
#include "maker/orv_common/UpdateVersion.h"

std::optional<UpdateVersion> UpdateVersion::parse(std::string_view text)
{
    UpdateVersion version;
    std::size_t part = 0;
    std::size_t digits = 0;
    for (const char c : text) {
        if (c == '.') {
            // A dot needs digits before it, so ".5" and "1..2" fail; an eighth dot would open a
            // ninth part, so it fails too.
            if (digits == 0 || ++part == kMaxParts)
                return std::nullopt;
            digits = 0;
        } else if (c >= '0' && c <= '9') {
            if (++digits > kMaxDigits)
                return std::nullopt;
            // At most nine digits keeps a part no higher than 999999999, which is below the uint32
            // limit.
            version.m_parts[part] = version.m_parts[part] * 10 + static_cast<std::uint32_t>(c - '0');
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0)
        return std::nullopt; // empty, or ending in a dot
    return version;
}
