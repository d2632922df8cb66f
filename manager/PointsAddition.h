#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// Adding points to a person's total from the detail panel: the new total and the note with
// its dated history line, worked out before anything on screen changes.
namespace PointsAddition {

// The points typed into the points dialog: an integer with an optional sign that fits 32
// bits, blanks around it allowed; none otherwise.
std::optional<int> enteredPoints(const QString& text);

struct Result
{
    QString total; // the new total as the panel's box shows it
    QString note;  // the note (as stored, CR LF between lines) with the history line
    QString error; // not empty: the message to show, and nothing changes
};

// The panel's total box (empty counts as 0) plus the points, and the note with
// "2024-3-5 9:7 消费30分" appended. A total box that holds no integer, or a sum beyond
// 32 bits, gives an error instead.
Result add(const QString& totalText, int points, const QString& note, const QDateTime& now);

} // namespace PointsAddition
