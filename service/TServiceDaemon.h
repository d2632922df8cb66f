#pragma once

#include "service/RunSchedule.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

class QSocketNotifier;

// The per-user service: answers the socket, keeps the next run time and starts the
// notifier when it is due.
//
// Everything runs on one thread in the Qt event loop, over raw non-blocking sockets
// watched by QSocketNotifier: that keeps the socket's creation mode, the peer credential
// check and the per-client limits in our hands. No client can hold the loop: reads never
// block, a message is bounded, and a client that has not finished within its time is
// dropped.
class TServiceDaemon : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString socketPath;
        QString nextRunPath;
        QString notifierProgram;
        int clientTimeoutMs = 2000;
        int maxClients = 512;
        int wallClockSliceMs = RunSchedule::kWallClockSliceMs;
    };

    explicit TServiceDaemon(Options options, QObject* parent = nullptr);
    ~TServiceDaemon() override;

    // Binds and listens (replacing a socket file left by a daemon that died), then picks
    // up the stored run time. `loginStart` starts the notifier once now, and that run
    // stands for a stored time that passed while nobody was logged in.
    bool start(bool loginStart, QString* error);

private:
    struct Client
    {
        int fd = -1;
        QSocketNotifier* notifier = nullptr;
        QByteArray data;
        qint64 expected = -1; // frame length once the header is in
        QElapsedTimer age;
    };

    void acceptClients();
    void readClient(int fd);
    void answer(Client& client);
    void dropClient(int fd);
    void dropStaleClients();

    bool startNotifier(const char* why);

    Options m_options;
    RunSchedule m_schedule;
    int m_listenFd = -1;
    QSocketNotifier* m_listenNotifier = nullptr;
    QHash<int, Client> m_clients;
    QTimer m_sweepTimer;
};
