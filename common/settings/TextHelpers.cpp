/*
 * Replaces substrings, cuts one field out of a separated line, and writes a date as unpadded
 * numbers.
 */
#include "common/settings/TextHelpers.h"

namespace {
template <typename Text> Text replaceAll(const Text& text, const Text& search, const Text& replacement)
{
    if (search.isEmpty())
        return text;
    Text out;
    qsizetype from = 0;
    // Example: "aaa" with "aa" replaced by "b". The match at 0 gives "b", the search resumes at 2
    // and finds nothing, and the tail "a" makes "ba".
    for (qsizetype at = text.indexOf(search); at >= 0; at = text.indexOf(search, from)) {
        out += text.mid(from, at - from);
        out += replacement;
        from = at + search.size(); // continue after the match: the replacement is never rescanned
    }
    out += text.mid(from);
    return out;
}

// Position of the n-th separator (n >= 1), or -1.
qsizetype nthSeparator(const QByteArray& line, char sep, int n)
{
    qsizetype at = -1;
    for (int i = 0; i < n; ++i) {
        at = line.indexOf(sep, at + 1);
        if (at < 0)
            return -1;
    }
    return at;
}
} // namespace

QString ReplaceAll(const QString& text, const QString& search, const QString& replacement)
{
    return replaceAll(text, search, replacement);
}

QByteArray ReplaceAll(const QByteArray& text, const QByteArray& search, const QByteArray& replacement)
{
    return replaceAll(text, search, replacement);
}

QByteArray NthField(const QByteArray& line, char sep, int k1, int k2)
{
    if (k1 < 0 || k2 <= k1)
        return QByteArray();
    qsizetype start = 0;
    if (k1 >= 1) {
        const qsizetype at = nthSeparator(line, sep, k1);
        if (at < 0)
            return QByteArray();
        start = at + 1;
    }
    const qsizetype end = nthSeparator(line, sep, k2);
    // Example with "a,b,c" and ',': k1 = 1, k2 = 2 gives "b"; k1 = 2, k2 = 5 has no fifth comma
    // and gives the tail "c"; k1 = 0, k2 = 5 gives an empty result.
    if (end < 0)
        return k1 >= 1 ? line.mid(start) : QByteArray();
    return line.mid(start, end - start);
}

QString DateDashText(const QDate& date)
{
    return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day());
}
