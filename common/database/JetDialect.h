#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>

// The Boolean rule of the files, which began as Jet databases: Booleans are stored as -1
// for true (older rows or other tools may hold 1), so a stored value is read as true when
// it is not 0. Everything that reads, writes or compares a Boolean goes through here, so
// that -1 and 1 are both true everywhere.
namespace JetDialect {

constexpr std::int64_t kTrue = -1;
constexpr std::int64_t kFalse = 0;

// A stored value is true when it is not 0: compare with <>0, never with =-1 or =1.
inline bool isTrue(std::int64_t v)
{
    return v != 0;
}
// Text forms that may reach a Boolean field: "-1", "1", "true"/"TRUE" are true.
bool isTrueText(const QString& text);

// SQL for a stored Boolean: "-1" or "0", the values the files have always held.
QString literal(bool value);
// SQL that is true when a Boolean column holds any value other than 0 (-1 and 1 alike):
// ("<column>"<>0).
QString isTrueCondition(QStringView column);

// Whether an SQL text uses Jet's Boolean words TRUE or FALSE outside string literals and
// quoted names. SQLite reads TRUE as 1, so "x=TRUE" would miss the rows holding -1: the
// statements of this program use literal() and isTrueCondition() instead.
bool usesJetForms(const QString& sql);

} // namespace JetDialect
