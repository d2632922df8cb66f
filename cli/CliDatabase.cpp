/*
 * Opens the database for one command-line run. open reads the settings, takes the file from the
 * command line or the settings, and stops if that file does not exist. It takes the password from
 * the password file or the settings, builds the data module on that file, and calls tryOpen, which
 * opens the connection and reads one BirthDay row. Each failure is reported as an error through
 * Dialogs and returned as a CliExit.
 */
#include "cli/CliDatabase.h"

#include "cli/CliOptions.h"
#include "cli/CliTexts.h"
#include "cli/PasswordSource.h"
#include "common/database/EDatabaseError.h"
#include "common/database/TADOQuery.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/settings/PathHelpers.h"
#include "common/settings/TAppSettings.h"

#include <QDir>
#include <QFileInfo>

namespace {

void report(const QString& text)
{
    Dialogs::instance().message(Dialogs::Kind::Error, text);
}

} // namespace

CliDatabase::CliDatabase() : m_settings(std::make_unique<TAppSettings>())
{
    // Public and replaceable; if it is set empty, a refused stored password ends the run without
    // asking.
    askPassword = [] { return PasswordSource::fromTerminal(CliTexts::passwordPrompt()); };
}

CliDatabase::~CliDatabase() = default;

QString CliDatabase::settingsDatabasePath(const TAppSettings& settings)
{
    const QString stored =
        settings.DBFileName.isEmpty() ? TAppSettings::defaultDBFileName() : settings.DBFileName;
    // A relative name is taken from the program's folder and an absolute one is kept; cleanPath
    // removes '.' and '..' parts.
    return QDir::cleanPath(QDir(ProgramFolder()).absoluteFilePath(stored));
}

CliDatabase::Attempt CliDatabase::tryOpen(const QString& password, CliExit* failure)
{
    try {
        // Closing first lets the retry with a typed password reopen the same connection.
        m_dm->TotalADOConnection.Close();
        m_dm->TotalADOConnection.Open(m_path, password);
        // The table the commands read: a plain SQLite file of something else is no database
        // of ours.
        TADOQuery probe(&m_dm->TotalADOConnection);
        probe.SQL = QStringLiteral("SELECT * FROM BirthDay LIMIT 1");
        probe.Open();
        probe.Close();
        return Attempt::Open;
    } catch (const EDatabaseError& e) {
        // Busy is tested before the password; any other error counts as unreadable, with status
        // DatabaseMissing.
        if (e.IsBusy()) {
            report(CliTexts::databaseBusy(m_path));
            *failure = CliExit::DatabaseBusy;
            return Attempt::Failed;
        }
        // No report and no status here: open reports the refusal only after the last try.
        if (e.IsPasswordError())
            return Attempt::PasswordRefused;
        report(CliTexts::databaseUnreadable(m_path, e.Message()));
        *failure = CliExit::DatabaseMissing;
        return Attempt::Failed;
    }
}

CliExit CliDatabase::open(const CliOptions& options)
{
    m_settings->ReadFromRegistry();
    m_path = options.database.isEmpty() ? settingsDatabasePath(*m_settings)
                                        : QFileInfo(options.database).absoluteFilePath();
    if (!QFileInfo(m_path).isFile()) {
        report(CliTexts::databaseMissing(m_path));
        return CliExit::DatabaseMissing;
    }
    QString password;
    if (!options.passwordFile.isEmpty()) {
        const std::optional<QString> fromFile = PasswordSource::fromFile(options.passwordFile);
        if (!fromFile) {
            report(CliTexts::passwordFileUnreadable(options.passwordFile));
            return CliExit::Usage;
        }
        password = *fromFile;
    } else {
        password = m_settings->psw;
    }
    // The run works on this file only; the settings keep naming theirs.
    m_settings->DBFileName = m_path;
    m_dm = std::make_unique<TDM1>(*m_settings);
    // The parser limits --wait to 3600 seconds, so this is at most 3,600,000 ms.
    m_dm->TotalADOConnection.BusyTimeoutMs = options.waitSeconds * 1000;

    CliExit failure = CliExit::Ok;
    Attempt attempt = tryOpen(password, &failure);
    // A password given in a file is the one meant: the terminal is asked only in place of
    // the stored one.
    if (attempt == Attempt::PasswordRefused && options.passwordFile.isEmpty() && askPassword) {
        // An empty optional from askPassword keeps the refusal, which ends in WrongPassword.
        if (const std::optional<QString> typed = askPassword())
            attempt = tryOpen(*typed, &failure);
    }
    if (attempt == Attempt::PasswordRefused) {
        report(CliTexts::wrongPassword(m_path));
        return CliExit::WrongPassword;
    }
    return attempt == Attempt::Open ? CliExit::Ok : failure;
}
