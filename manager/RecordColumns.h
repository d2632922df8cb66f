#pragma once

#include <QString>

// The record grid's columns, in display order. The indexes are stored in the settings
// (orderindex), so they must not be renumbered.
enum RecordColumn : int
{
    ColName = 0,
    ColBirth = 1, // kept for the stored column numbers; always hidden
    ColYear = 2,
    ColMonth = 3,
    ColDay = 4,
    ColCalendar = 5,
    ColAge = 6,
    ColPhone = 7,
    ColPoints = 8,
    ColCard = 9,
    RecordColumnCount = 10
};

namespace RecordColumns {

QString title(int column);
// The BirthDay field behind a column; empty for the hidden birthday column.
QString fieldName(int column);
// Design width in pixels; 0 for the hidden column, -1 for "the view's default".
int width(int column);
// The age and the phone columns ignore title clicks.
bool sortable(int column);
// A stored orderindex made safe to use: an unknown or unsortable column sorts by name.
int validSortColumn(int column);

} // namespace RecordColumns
