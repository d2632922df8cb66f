/*
 * Declares the text builders of brivano: usage for --help, and one function per error or prompt.
 * Each takes the option, value, path or reason it names and returns the finished message, ready
 * for standard error.
 */
#pragma once

#include <QString>

// The messages of brivano on standard error, and its usage text.
namespace CliTexts {
QString usage();
QString unknownCommand(const QString& command);
QString unknownOption(const QString& option);
QString missingValue(const QString& option);
QString badValue(const QString& option, const QString& value);
QString missingFile();
QString extraArgument(const QString& argument);
QString passwordOnCommandLine();
QString optionNotForCommand(const QString& option);
QString databaseMissing(const QString& path);
QString databaseUnreadable(const QString& path, const QString& reason);
QString wrongPassword(const QString& path);
QString databaseBusy(const QString& path);
QString passwordFileUnreadable(const QString& path);
QString passwordPrompt();
QString importFileMissing(const QString& path);
QString noRecordsInFile(const QString& path);
QString databaseError(const QString& reason);
} // namespace CliTexts
