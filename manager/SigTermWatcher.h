#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM into a Qt signal on the main thread. The handler only writes one byte to
// a pipe (the one thing a signal handler may safely do); the notifier reads it in the
// event loop, so the window closes exactly as if the user had closed it, close query
// included. One watcher per process.
class SigTermWatcher : public QObject
{
    Q_OBJECT

public:
    explicit SigTermWatcher(QObject* parent = nullptr);
    ~SigTermWatcher() override;
    bool installed() const { return m_notifier != nullptr; }

signals:
    void terminateRequested();

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
};
