#pragma once

#include <QRegularExpression>
#include <QString>

// Declares a Qt warning the running GoogleTest case provokes on purpose. While the object
// lives, warnings and critical messages matching the pattern are taken as expected instead
// of failing the test; at the end of its scope the case fails if none arrived, so an
// expectation cannot outlive the fault it was written for.
//
//     ExpectQtWarning closed(QStringLiteral("^QIODevice::read.*device not open"));
class ExpectQtWarning
{
public:
    explicit ExpectQtWarning(const QString& pattern);
    ~ExpectQtWarning();
    ExpectQtWarning(const ExpectQtWarning&) = delete;
    ExpectQtWarning& operator=(const ExpectQtWarning&) = delete;

    int seen() const;

    // True when a live expectation takes the message; called from the message handler,
    // possibly on another thread.
    static bool absorb(const QString& message);

private:
    QRegularExpression m_pattern;
    int m_seen = 0;
};
