#pragma once

#include <stdexcept>

// Raised when a host reads the value of an empty date picker; hosts read IsNull first.
class EReadDateError : public std::runtime_error
{
public:
    EReadDateError() : std::runtime_error("Can't Read Date Value while it is null") {}
};
