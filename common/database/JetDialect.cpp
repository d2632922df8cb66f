#include "common/database/JetDialect.h"

#include <QRegularExpression>

namespace JetDialect {

bool isTrueText(const QString& text)
{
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
            if (close != QLatin1Char(']') && i + 1 < sql.size() && sql[i + 1] == close) {
                out += sql[i + 1];
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return i;
}

// A comparison "name = TRUE" becomes a test against 0, so that both -1 and 1 count.
void appendBoolean(QString& out, bool value)
{
    static const QRegularExpression comparison(QStringLiteral("([A-Za-z_][A-Za-z0-9_.]*)\\s*(=|<>|!=)\\s*$"));
    static const QRegularExpression assignment(QStringLiteral("(\\bSET|,)\\s*$"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = comparison.match(out);
    // "SET x=TRUE" and ", x=TRUE" in a SET list assign; everything else compares.
    if (m.hasMatch() && !assignment.match(QStringView(out).left(m.capturedStart(0))).hasMatch()) {
        const bool equal = m.captured(2) == QLatin1String("=");
        const bool wantsTrue = equal == value;
        out.truncate(m.capturedStart(0));
        out += QLatin1Char('(') + m.captured(1) + (wantsTrue ? QLatin1String("<>0") : QLatin1String("=0")) +
               QLatin1Char(')');
        return;
    }
    out += value ? QLatin1String("-1") : QLatin1String("0");
}

} // namespace

QString toSqlite(const QString& sql)
{
    if (!sql.contains(QLatin1String("TRUE"), Qt::CaseInsensitive) &&
        !sql.contains(QLatin1String("FALSE"), Qt::CaseInsensitive))
        return sql;
    QString out;
    out.reserve(sql.size() + 8);
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[') ||
            c == QLatin1Char('`')) {
            i = copyQuoted(sql, i, out);
            continue;
        }
        if (isWordChar(c)) {
            qsizetype j = i;
            while (j < sql.size() && isWordChar(sql[j]))
                ++j;
            const QStringView word = QStringView(sql).mid(i, j - i);
            if (word.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
                appendBoolean(out, true);
            else if (word.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
                appendBoolean(out, false);
            else
                out += word;
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace JetDialect
