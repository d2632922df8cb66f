#pragma once

#include <QByteArray>
#include <QString>

// Where the programs' logs go: the shared application data folder + "/Orvane/nvkapp/".
QString LogFolder();       // with trailing slash
QString ManagerLogPath();  // .../mgr.log
QString NotifierLogPath(); // .../nty.log
// The path as the log library wants it (file-system encoding).
QByteArray LogPathBytes(const QString& path);
