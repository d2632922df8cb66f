#pragma once

#include <QString>

// The desktop's start-at-login registration of the service: an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/nvkservice.desktop) that runs the service with "/login".
namespace AutostartEntry {
QString path();
// The Exec value for `program` with its argument, quoted and escaped as desktop entries
// require; empty when the path holds characters an entry cannot carry (line breaks).
QString execLine(const QString& program, const QString& argument);
bool install(const QString& program);
bool remove();
} // namespace AutostartEntry
