#pragma once

#include <QObject>
#include <initializer_list>

class QSocketNotifier;

// Turns SIGTERM (and any other signals named) into a Qt signal on the main thread. The
// handler only writes one byte to a pipe, the one thing a signal handler may safely do;
// the event loop reads it, so a window closes exactly as if the user had closed it, close
// query included. One watcher per process: a second one installs nothing.
class TermSignal : public QObject
{
    Q_OBJECT
public:
    explicit TermSignal(QObject* parent = nullptr);
    TermSignal(std::initializer_list<int> signalNumbers, QObject* parent = nullptr);
    ~TermSignal() override;

    bool installed() const { return m_notifier != nullptr; }
    // True once a signal has arrived (also before anything listened for it).
    bool requested() const { return m_requested; }
    // True once a watched signal has reached this process while a watcher is installed,
    // even when the event loop has not handled it yet: a box it dismisses gives no answer
    // of the user's.
    static bool received();

signals:
    void terminateRequested();

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
    QList<int> m_signals;
    bool m_requested = false;
};
