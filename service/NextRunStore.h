#pragma once

#include <QString>
#include <optional>

// The next run time the notifier asked for, kept on disk so that a restart or a reboot
// keeps it. The value is the notifier's own: seconds since 2012-01-01 00:00:00 local
// time, one decimal number in the file.
class NextRunStore
{
public:
    explicit NextRunStore(QString path);

    QString path() const { return m_path; }
    // The stored value; nothing when there is no file or it does not hold a valid value
    // (*corrupt then tells which).
    std::optional<qint64> load(bool* corrupt = nullptr) const;
    // Written to a temporary file beside the target, synced, then renamed over it, so a
    // crash leaves the old value or the new one, never half of one.
    bool save(qint64 secondsSince2012) const;
    bool clear() const;

    // The range a run time may take: 2012 up to the end of year 9999.
    static bool isPlausible(qint64 secondsSince2012);
    // Plain decimal digits only (no sign, blank or anything after), and plausible.
    static std::optional<qint64> parse(const QByteArray& digits);

private:
    QString m_path;
};
