#pragma once

#include <QString>
#include <QStringView>

// A table or column name as SQL text: in double quotes, an embedded double quote doubled.
// Statements the program builds from names (the data set's writes, the Boolean conditions)
// quote them, so a name that is a keyword or holds a space or quote still names itself.
QString QuoteIdentifier(QStringView name);
