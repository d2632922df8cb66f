#pragma once

#include <QByteArrayView>

// The empty version-4 database every new file starts as, built with the program.
QByteArrayView TemplateDatabase();
