#pragma once

#include <QString>
#include <cstdint>

// The SQL texts of this program were written for Jet: Booleans are stored as -1 for true
// (older rows or other tools may hold 1), and statements say TRUE and FALSE, which the
// SQLite inside SQLCipher does not know. Everything that reads, writes or compares a
// Boolean goes through here, so that -1 and 1 are both true everywhere.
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

// Rewrites the Jet Boolean idioms of an SQL text for SQLite, outside string literals and
// quoted names: "x=TRUE" -> "(x<>0)", "x<>TRUE" -> "(x=0)", "x=FALSE" -> "(x=0)",
// "x<>FALSE" -> "(x<>0)", and any other TRUE/FALSE -> -1/0.
QString toSqlite(const QString& sql);

} // namespace JetDialect
