#pragma once

#include "cli/CliExit.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class TAppSettings;
class TDM1;
struct CliOptions;

// The database of one brivano run: the settings' file or the one named on the command
// line, opened with the password from the password file, from the settings (as the
// programs read it) or typed at the terminal. Unlike the windowed programs it never
// creates, upgrades or swaps a file and never asks for another one: a run that cannot
// open the file says why and ends.
class CliDatabase
{
public:
    CliDatabase();
    ~CliDatabase();
    CliDatabase(const CliDatabase&) = delete;
    CliDatabase& operator=(const CliDatabase&) = delete;

    // Asked when the stored password is refused; the default reads the terminal.
    std::function<std::optional<QString>()> askPassword;

    // Opens the database; on failure the reason is on standard error and the exit status
    // is returned.
    CliExit open(const CliOptions& options);

    TAppSettings& settings() { return *m_settings; }
    TDM1& dm() { return *m_dm; }
    QString path() const { return m_path; }

    // The file the settings name, a relative name taken from the program's folder as the
    // programs take it.
    static QString settingsDatabasePath(const TAppSettings& settings);

private:
    enum class Attempt
    {
        Open,
        PasswordRefused,
        Failed
    };
    Attempt tryOpen(const QString& password, CliExit* failure);

    std::unique_ptr<TAppSettings> m_settings;
    std::unique_ptr<TDM1> m_dm;
    QString m_path;
};
