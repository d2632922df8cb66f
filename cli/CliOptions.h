#pragma once

#include "common/exchange/TReplaceRecordConfirmResult.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// The command line of brivano: one command and its options. A password is never taken
// from here; an option that tries is refused with its own message.
struct CliOptions
{
    enum class Command
    {
        None,
        Help,
        Version,
        Due,
        List,
        Import,
        Export,
        Phones
    };
    enum class Format
    {
        ByExtension,
        Ntd,
        Csv,
        VCard,
        ICalendar
    };

    Command command = Command::None;
    QString file; // import, export, phones
    QString database;
    QString passwordFile;
    int waitSeconds = 10; // the busy time-out while another program writes
    std::optional<int> days;
    std::optional<QDate> date;
    bool json = false;
    bool csv = false;
    QString search;
    TReplaceRecordConfirmResult onConflict = rcrIngnore;
    Format format = Format::ByExtension;
    int years = 10;

    QString error; // not empty: the command line is wrong, and this says how

    static CliOptions parse(const QStringList& arguments); // the arguments after the program name
    // The format of the export: the option, else the file's extension (.csv, .vcf, .ics),
    // else a record file.
    Format exportFormat() const;
};
