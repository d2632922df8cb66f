#pragma once

#include <QString>
#include <QStringList>

// Where things live on this desktop. Every path the programs use starts here, so a test
// that points HOME and XDG_* at a temporary folder owns everything the programs touch.
namespace Paths {
QString homeFolder(); // $HOME
// The user's documents folder (XDG_DOCUMENTS_DIR of xdg-user-dirs, default ~/Documents), or
// $HOME when that folder does not exist.
QString documentsFolder();
QString configHome(); // $XDG_CONFIG_HOME, default ~/.config
QString dataHome();   // $XDG_DATA_HOME, default ~/.local/share
QString cacheHome();  // $XDG_CACHE_HOME, default ~/.cache
// $XDG_RUNTIME_DIR; without it cacheHome()/brivano-runtime, made 0700. Empty when that
// folder is not a folder of ours with mode 0700: locks and sockets are never put where
// another local user could have put theirs first.
QString runtimeDir();
QStringList configDirs(); // $XDG_CONFIG_DIRS, default /etc/xdg
QString executablePath(); // the running program file
QString programFolder();  // folder of the running program, without trailing slash
} // namespace Paths
