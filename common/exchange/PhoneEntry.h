#pragma once

#include <QString>

// One person's line in a phone list: the name only appears in the closing message.
struct PhoneEntry
{
    QString name;
    QString phone;
};
