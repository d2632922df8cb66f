#pragma once

#include <QString>
#include <optional>

// Where brivano takes a password from, besides the settings: never the command line or
// the environment, which other users and logs can see.
namespace PasswordSource {
// The first line of the file, without its line end; nothing when it cannot be read.
std::optional<QString> fromFile(const QString& path);
// Asks on the controlling terminal with echo off and reads one line; nothing when the
// process has no terminal or the input ended.
std::optional<QString> fromTerminal(const QString& prompt);
// Reads one line from `fd` with echo off while it is read, when `fd` is a terminal.
std::optional<QString> readLineWithoutEcho(int fd, const QString& prompt);
} // namespace PasswordSource
