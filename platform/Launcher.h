#pragma once

#include <QString>
#include <QStringList>

// Starting other programs without waiting for them. Arguments go to the program as a
// list, never through a shell, so no text in them can change what runs.
namespace Launcher {
// The child is detached (no zombie is left behind, it outlives us). False when it could not start.
bool startDetached(const QString& program, const QStringList& arguments = {}, const QString& workingDir = {});
// Opens a URL or a file with the desktop's handler (xdg-open).
bool openUrl(const QString& url);
} // namespace Launcher
