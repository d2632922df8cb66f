#pragma once

// The exit status of brivano; the man page lists the same numbers.
enum class CliExit
{
    Ok = 0,
    NothingStored = 1,   // an import that stored no record
    Usage = 2,           // the command line is wrong
    DatabaseMissing = 3, // the database is missing or cannot be read
    WrongPassword = 4,
    DatabaseBusy = 5,     // another program kept the database past the wait
    BadInputFile = 6,     // the file to import is missing or not a record file
    TargetUnwritable = 7, // the file to write could not be written
    StoreFailed = 8,      // the import could not store a person; what was stored before stays
};

inline int exitCode(CliExit e)
{
    return static_cast<int>(e);
}
