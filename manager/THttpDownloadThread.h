#pragma once

#include <QByteArray>
#include <QString>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

// The update check's download worker: one blocking GET at a time on a thread of its own,
// the result announced by resultReady, which the window receives queued on its own thread
// (connect it with Qt::QueuedConnection), never as a direct call.
//
// The window writes the address and the state, then wakes the worker; it reads the body,
// the success flag and errorText() only after resultReady arrived, when the worker has gone
// back to waiting. The wake-up and the queued signal order these accesses, so they take no
// lock.
//
// The fetch is guarded against a hostile or broken server: http and https only, a redirect
// only to https, certificates checked, the body capped at kMaxBody, and a time-out that ends
// a server that never answers. Destroying the worker ends a running GET at once and waits
// for the thread.
class THttpDownloadThread : public QThread
{
    Q_OBJECT

public:
    enum THttpDownloadThreadState
    {
        hdtsInvalid = 0,
        hdtsReady = 1,
        hdtsBusy = 2
    };

    static constexpr qsizetype kMaxBody = qsizetype{1024} * 1024;
    static constexpr std::chrono::milliseconds kDefaultTimeout{20000};
    static const char* const kAccept;
    static const char* const kAgent;

    // Not started: the caller starts it. The number names the thread and its log lines.
    explicit THttpDownloadThread(int threadNumber, QObject* parent = nullptr);
    ~THttpDownloadThread() override;

    void Wakeup();
    // "THttpDownloadThread:code:%d, :%s" with the last status code (0 when no answer came)
    // and the reason: the server's reason phrase, or what went wrong on the way.
    QString errorText() const;

    THttpDownloadThreadState State() const { return FState; }
    void setState(THttpDownloadThreadState state) { FState = state; }
    QString URL() const { return FURL; }
    void setURL(const QString& url) { FURL = url; }
    // The longest one request may take, connecting included.
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    bool success() const { return FSuccess; }
    const QByteArray& data() const { return FDataStream; }

signals:
    void resultReady(THttpDownloadThread* worker, bool success);

protected:
    void run() override;

private:
    bool waitForEvent(); // false when the thread is to end
    bool get();

    static size_t receiveBody(char* bytes, size_t size, size_t count, void* self);
    static size_t receiveHeader(char* bytes, size_t size, size_t count, void* self);
    static int checkEnding(void* self, long long, long long, long long, long long);

    // FEvent: an auto-reset event.
    std::mutex m_eventMutex;
    std::condition_variable m_eventCondition;
    bool m_eventSignalled = false;
    std::atomic<bool> m_ending{false};

    THttpDownloadThreadState FState = hdtsInvalid;
    QString FURL;
    QString FProxy; // empty: a direct connection, whatever the environment names
    const int FThreadNumber;
    bool FSuccess = false;
    QByteArray FDataStream;
    int m_statusCode = 0;
    QString m_reason;
    bool m_bodyTooLarge = false;
    std::chrono::milliseconds m_timeout = kDefaultTimeout;
};
