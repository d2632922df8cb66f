#include "platform/Keyring.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {

// The service name every entry is filed under, as the keyring's own windows show it.
const QString kService = QStringLiteral("Brivano");

// The one bound on waiting for the keyring. A keyring that answers at all answers within
// milliseconds; one that waits for an unlock prompt nobody sees would otherwise hold the
// notifier up at every start.
constexpr int kLongestWaitMs = 4000;

std::atomic<bool> g_givenUp{false};

// What a job leaves for its caller. Shared with the keyring thread, where a late answer may
// still arrive after the caller stopped waiting.
struct JobOutcome
{
    QSemaphore finished;
    QKeychain::Error error = QKeychain::OtherError;
    QByteArray data;
};

// QtKeychain's jobs answer through an event loop and run one after the other. They get a
// thread of their own, so that waiting for one never runs the caller's events (a window's
// timers and clicks in the middle of reading the settings), and a job that never ends is
// left there without blocking anything but later jobs, which are not started any more.
// libsecret answers through GLib's main loop, which Qt runs in every thread on Linux; where
// it does not (QT_NO_GLIB), every job ends as silent and the key file is used.
class KeyringThread
{
public:
    KeyringThread()
    {
        m_thread.setObjectName(QStringLiteral("keyring"));
        m_context.moveToThread(&m_thread);
        m_thread.start();
    }

    QObject* context() { return &m_context; }

    // False when the thread is still busy after the wait; then it must be left running.
    bool stop()
    {
        m_thread.quit();
        return m_thread.wait(QDeadlineTimer(kLongestWaitMs));
    }

private:
    QThread m_thread;
    QObject m_context;
};

QMutex g_threadMutex;
KeyringThread* g_thread = nullptr;

// Runs when the application object goes: the jobs' thread must end before Qt does. A job
// still waiting for the keyring stays unanswered.
void stopKeyringThread()
{
    const QMutexLocker lock(&g_threadMutex);
    g_givenUp = true; // QtKeychain's job queue lived on that thread
    if (g_thread && g_thread->stop())
        delete g_thread;
    g_thread = nullptr;
}

KeyringThread* keyringThread()
{
    const QMutexLocker lock(&g_threadMutex);
    if (!g_thread && !g_givenUp && QCoreApplication::instance()) {
        g_thread = new KeyringThread;
        qAddPostRoutine(stopKeyringThread);
    }
    return g_thread;
}

// Starts the job made by makeJob on the keyring thread and waits for its end. Nothing when
// there is no keyring thread or the job did not end in time; then the keyring is given up.
std::shared_ptr<JobOutcome> runJob(std::function<QKeychain::Job*()> makeJob)
{
    if (g_givenUp)
        return nullptr;
    KeyringThread* thread = keyringThread();
    if (!thread)
        return nullptr;
    auto outcome = std::make_shared<JobOutcome>();
    QMetaObject::invokeMethod(
        thread->context(),
        [outcome, makeJob = std::move(makeJob)] {
            QKeychain::Job* job = makeJob(); // deletes itself once finished
            QObject::connect(job, &QKeychain::Job::finished, job, [outcome](QKeychain::Job* done) {
                outcome->error = done->error();
                if (auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(done))
                    outcome->data = reader->binaryData();
                outcome->finished.release();
            });
            job->start();
        },
        Qt::QueuedConnection);
    if (!outcome->finished.tryAcquire(1, kLongestWaitMs)) {
        g_givenUp = true;
        return nullptr;
    }
    return outcome;
}

Keyring::Status statusOf(const std::shared_ptr<JobOutcome>& outcome)
{
    if (!outcome)
        return Keyring::Status::Unavailable;
    switch (outcome->error) {
    case QKeychain::NoError:
        return Keyring::Status::Done;
    case QKeychain::EntryNotFound:
        return Keyring::Status::NotFound;
    default:
        // No Secret Service on the bus, no bus, a locked keyring the user did not unlock:
        // asking again in this process would only find the same.
        g_givenUp = true;
        return Keyring::Status::Unavailable;
    }
}

} // namespace

namespace Keyring {

Status store(const QString& entry, const QByteArray& secret)
{
    return statusOf(runJob([entry, secret] {
        auto* job = new QKeychain::WritePasswordJob(kService);
        job->setInsecureFallback(false); // never a readable copy in a settings file
        job->setKey(entry);
        job->setBinaryData(secret);
        return job;
    }));
}

ReadResult read(const QString& entry)
{
    const std::shared_ptr<JobOutcome> outcome = runJob([entry] {
        auto* job = new QKeychain::ReadPasswordJob(kService);
        job->setInsecureFallback(false);
        job->setKey(entry);
        return job;
    });
    ReadResult result;
    result.status = statusOf(outcome);
    if (result.status == Status::Done)
        result.secret = std::move(outcome->data);
    return result;
}

Status remove(const QString& entry)
{
    return statusOf(runJob([entry] {
        auto* job = new QKeychain::DeletePasswordJob(kService);
        job->setInsecureFallback(false);
        job->setKey(entry);
        return job;
    }));
}

} // namespace Keyring
