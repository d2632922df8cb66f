#pragma once

#include <stdexcept>

// The date-encoding error: raised when year, month and day do not form a date, such as
// the Gregorian day of a lunar date that does not exist. Callers that read stored dates
// catch it and treat the record as bad data.
class EConvertError : public std::runtime_error
{
public:
    explicit EConvertError(const char* message) : std::runtime_error(message) {}
};
