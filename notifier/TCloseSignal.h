#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM asks the notifier to close its window the way a close message would, so the
// close goes through the normal path and the next run time still reaches the service.
// The handler only writes a byte to a pipe; the event loop does the rest.
class TCloseSignal : public QObject
{
    Q_OBJECT
public:
    explicit TCloseSignal(QObject* parent = nullptr);
    ~TCloseSignal() override;

    bool installed() const { return m_notifier != nullptr; }
    // True once a SIGTERM has arrived (also before anything listened for it).
    bool requested() const { return m_requested; }

signals:
    void closeRequested();

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
    bool m_requested = false;
};
