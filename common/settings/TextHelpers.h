#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

// Replaces every occurrence of `search`, left to right; replaced parts are not scanned
// again. An empty `search` changes nothing.
QString ReplaceAll(const QString& text, const QString& search, const QString& replacement);
QByteArray ReplaceAll(const QByteArray& text, const QByteArray& search, const QByteArray& replacement);

// The text between the k1-th and the k2-th `sep` of `line` (k1 = 0: from the start).
// With a k1-th separator but no k2-th, the text runs to the end of the line; when the
// needed separators are missing otherwise, the result is empty.
QByteArray NthField(const QByteArray& line, char sep, int k1, int k2);

// "2024-3-5": year, month, day without leading zeros.
QString DateDashText(const QDate& date);
