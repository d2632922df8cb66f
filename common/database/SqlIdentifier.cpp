/*
 * Double-quotes a name and doubles any inner quote: my"col becomes "my""col".
 */
#include "common/database/SqlIdentifier.h"

QString QuoteIdentifier(QStringView name)
{
    QString quoted;
    quoted.reserve(name.size() + 2);
    quoted += QLatin1Char('"');
    for (const QChar c : name) {
        if (c == QLatin1Char('"'))
            quoted += QLatin1Char('"');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return quoted;
}
