#pragma once

#include <QString>

// "Only one copy of this program runs": an flock on a file in the runtime folder, held
// while the object lives. The system drops the lock when the process ends in any way,
// a crash included, so a stale file never blocks the next start.
class SingleInstance
{
public:
    explicit SingleInstance(const QString& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False when another holder (another process, or another object here) has it.
    bool acquired() const { return m_fd >= 0; }
    QString lockFilePath() const { return m_path; }
    // Where the holder listens for messages from later starts (InstanceChannel): beside
    // the lock, named after it.
    QString channelPath() const;

private:
    QString m_path;
    int m_fd = -1;
};
