/*
 * Implements the Boolean helpers: reading text as a truth value, writing the SQL literal and
 * condition, and scanning SQL for bare TRUE or FALSE. The scanner walks the text once. It copies
 * quoted runs past without looking inside and compares only whole word runs, so a string 'TRUE' or
 * a column TRUE_x does not count.
 */
#include "common/database/JetDialect.h"

#include "common/database/SqlIdentifier.h"

namespace JetDialect {

bool isTrueText(const QString& text)
{
    // "true" in any case, or any integer other than 0: " -1 " and "2" are true, while "yes" and ""
    // are false.
    const QString t = text.trimmed();
    if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    return ok && isTrue(v);
}

namespace {

bool isWordChar(QChar c)
{
    // Dots and dollar signs join the word, so a qualified name such as t.TRUE is one word and does
    // not match.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('$');
}

// Copies a quoted run (string literal or quoted name) starting at i into out; returns the
// index after it. A doubled closing quote inside the run stays part of it.
qsizetype copyQuoted(const QString& sql, qsizetype i, QString& out)
{
    const QChar open = sql[i];
    const QChar close = open == QLatin1Char('[') ? QLatin1Char(']') : open;
    out += open;
    ++i;
    while (i < sql.size()) {
        out += sql[i];
        if (sql[i] == close) {
            // A square bracket ends at the first ']'. For other quotes, a doubled quote, as in
            // 'it''s', is kept and the run goes on.
            if (close != QLatin1Char(']') && i + 1 < sql.size() && sql[i + 1] == close) {
                out += sql[i + 1];
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    // An unterminated run ends at the end of the text, which stops the scan.
    return i;
}

} // namespace

QString literal(bool value)
{
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

QString isTrueCondition(QStringView column)
{
    return QLatin1Char('(') + QuoteIdentifier(column) + QStringLiteral("<>0)");
}

bool usesJetForms(const QString& sql)
{
    QString skipped;
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[') ||
            c == QLatin1Char('`')) {
            i = copyQuoted(sql, i, skipped);
            continue;
        }
        if (isWordChar(c)) {
            qsizetype j = i;
            while (j < sql.size() && isWordChar(sql[j]))
                ++j;
            const QStringView word = QStringView(sql).mid(i, j - i);
            if (word.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ||
                word.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
                return true;
            i = j;
            continue;
        }
        ++i;
    }
    return false;
}

} // namespace JetDialect
