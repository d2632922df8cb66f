#pragma once

class TADOConnection;

// Fills an open database with `people` persons of whom the first `due` have a Gregorian
// birthday today; the others have a Gregorian or lunar birthday a month or more away, so
// that a due query has the whole table to go through. One transaction.
void FillDuePopulation(TADOConnection& db, int people, int due);
