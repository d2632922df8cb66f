#pragma once

#include <sys/stat.h>

// Sets the process umask for the life of the object, so a check of the modes a program
// gives its files sees them under the mask the test chose, and the next test does not.
class Umask
{
public:
    explicit Umask(mode_t mask) : m_saved(::umask(mask)) {}
    ~Umask() { ::umask(m_saved); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t m_saved;
};
