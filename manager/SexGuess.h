#pragma once

#include <QString>

class QObject;
class TDM1;

// The bulk edit that guesses each person's sex from the characters of the name.
namespace SexGuess {

// "男" when the name holds one of the male characters, else "女" when it holds one of the
// female characters, else empty (no guess). The male characters are tried first.
QString ofName(const QString& name);

// Goes through every row of the record query from the first and stores each guess that
// differs from the stored sex, posting each change at once; rows without a guess keep
// theirs. The data module's scroll event is off meanwhile (the panel would follow every
// row); the query ends on its first row. No question, no message, unless the database
// fails (then the rows done so far stay changed). The number of changed rows.
int GuessAll(TDM1& dm, QObject* owner = nullptr);

} // namespace SexGuess
