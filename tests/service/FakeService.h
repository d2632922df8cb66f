#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <atomic>
#include <thread>

// A stand-in for nvkservice on the real socket path: answers each exchange with a fixed
// reply (or keeps silent) and records what it got. Runs on its own thread; every wait
// in it is bounded, and the destructor stops it.
class FakeService
{
public:
    enum class Mode
    {
        Reply,
        Silent,
        CloseWithoutReply
    };

    explicit FakeService(QString socketPath);
    ~FakeService();
    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;

    void setReply(const QByteArray& reply);
    void setMode(Mode mode);
    QList<QByteArray> received() const;
    bool listening() const { return m_listenFd >= 0; }

private:
    void serve();
    void handle(int fd);

    QString m_path;
    int m_listenFd = -1;
    std::atomic<bool> m_stop{false};
    mutable QMutex m_mutex;
    QByteArray m_reply;
    Mode m_mode = Mode::Reply;
    QList<QByteArray> m_received;
    std::thread m_thread;
};
