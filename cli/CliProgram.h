#pragma once

#include "cli/CliExit.h"
#include "cli/CliOptions.h"

#include <QByteArray>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <optional>

class CliDatabase;

// One run of brivano: parses the command line, opens the database and runs the command.
// Machine output goes to `out` in UTF-8; messages go through Dialogs (standard error).
class CliProgram
{
public:
    explicit CliProgram(std::FILE* out = stdout);

    // Asked when the stored password is refused; unset, the terminal is asked.
    std::function<std::optional<QString>()> askPassword;

    int run(const QStringList& arguments); // the arguments after the program name

private:
    CliExit due(CliDatabase& db);
    CliExit list(CliDatabase& db);
    CliExit importFile(CliDatabase& db);
    CliExit exportFile(CliDatabase& db);
    CliExit phones(CliDatabase& db);
    void write(const QByteArray& bytes);

    std::FILE* m_out;
    CliOptions m_options;
};
