/*
 * Runs one HTTP GET per wake-up on a worker thread with libcurl and reports the result through
 * resultReady. Wakeup sets an auto-reset flag under a mutex; run waits on it, clears the body,
 * calls get and emits, until the destructor sets m_ending. m_ending also makes the progress
 * callback abort a running transfer. get configures a fresh easy handle for each request. The
 * static callbacks fill the body, keep the last reason phrase and check for the end, and each
 * reaches the worker through the user pointer that libcurl passes back.
 */
#include "manager/THttpDownloadThread.h"

#include "maker/orv_common/orv_common.h"

#include <algorithm>
#include <curl/curl.h>
#include <memory>

const char* const THttpDownloadThread::kAccept =
    "text/plain, text/html, text/xml, text/xml-external-parsed-entity, application/octet-stream, image/*";
const char* const THttpDownloadThread::kAgent =
    "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 6.1; WOW64; Trident/7.0; SLCC2; .NET CLR 2.0.50727; .NET "
    "CLR "
    "3.5.30729; .NET CLR 3.0.30729; Media Center PC 6.0; .NET4.0C; .NET4.0E)";

namespace {

// Following more than five redirects ends the transfer with an error.
constexpr long kMaxRedirects = 5;
// The connect phase takes at most this long, even under a longer total time-out.
constexpr std::chrono::milliseconds kMaxConnectTime{10000};

// libcurl's global set-up is not for running beside other threads' first use: it is done
// once, from the thread that creates the first worker.
void initialiseCurlOnce()
{
    // A function-local static is initialised exactly once, even when several threads reach it
    // together; later calls only read it.
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

// One deleter serves both handle kinds, chosen by overload, so each unique_ptr in get frees its
// object on every return path.
struct CurlDeleter
{
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

} // namespace

THttpDownloadThread::THttpDownloadThread(int threadNumber, QObject* parent)
    : QThread(parent), FThreadNumber(threadNumber)
{
    initialiseCurlOnce();
    // The thread's name as debuggers and `top -H` show it.
    setObjectName(QStringLiteral("THttpDownloadThread %1").arg(threadNumber));
}

THttpDownloadThread::~THttpDownloadThread()
{
    // A running GET notices m_ending within its next progress call and ends; the wait below
    // is then short, and never longer than the request's time-out.
    m_ending = true;
    // The wake-up lets a waiting worker return false from waitForEvent; wait then blocks until run
    // has returned.
    Wakeup();
    wait();
}

void THttpDownloadThread::Wakeup()
{
    {
        const std::lock_guard<std::mutex> lock(m_eventMutex);
        // The flag is set under the lock, and the notify comes after the lock is released. Two
        // Wakeups before the worker waits count as one.
        m_eventSignalled = true;
    }
    m_eventCondition.notify_one();
}

bool THttpDownloadThread::waitForEvent()
{
    std::unique_lock<std::mutex> lock(m_eventMutex);
    // The predicate guards against spurious wake-ups, and clearing the flag right after makes the
    // event reset itself.
    m_eventCondition.wait(lock, [this] { return m_eventSignalled; });
    m_eventSignalled = false;
    return !m_ending;
}

void THttpDownloadThread::run()
{
    while (waitForEvent()) {
        // Each request starts from an empty body, so data() never mixes two answers.
        FDataStream.clear();
        ORV_Log_FormatPush(1);
        ORV_Log_BeginTickCount();
        FSuccess = get();
        ORV_Log_EndTickCount("http.get", -1);
        ORV_Log_FormatPop(1);
        // A GET that the destructor cut short announces nothing.
        if (m_ending)
            break;
        emit resultReady(this, FSuccess);
    }
}

QString THttpDownloadThread::errorText() const
{
    // A 404 with the phrase "Not Found" gives "THttpDownloadThread:code:404, :Not Found".
    return QStringLiteral("THttpDownloadThread:code:%1, :%2").arg(m_statusCode).arg(m_reason);
}

size_t THttpDownloadThread::receiveBody(char* bytes, size_t size, size_t count, void* self)
{
    auto* worker = static_cast<THttpDownloadThread*>(self);
    const size_t length = size * count;
    // The room left is kMaxBody minus what is already held. With 1048000 bytes held, a 1000-byte
    // chunk exceeds the 576 left. Returning a count other than length makes libcurl stop with a
    // write error.
    if (length > static_cast<size_t>(kMaxBody - worker->FDataStream.size())) {
        worker->m_bodyTooLarge = true;
        return 0; // ends the transfer with a write error
    }
    worker->FDataStream.append(bytes, static_cast<qsizetype>(length));
    return length;
}

// Keeps the reason phrase of the last status line ("HTTP/1.1 404 Not Found"); each response
// of a redirect chain starts with one.
size_t THttpDownloadThread::receiveHeader(char* bytes, size_t size, size_t count, void* self)
{
    auto* worker = static_cast<THttpDownloadThread*>(self);
    const size_t length = size * count;
    // Trimming drops the CR LF that ends each header line.
    const QByteArray line = QByteArray(bytes, static_cast<qsizetype>(length)).trimmed();
    if (line.startsWith("HTTP/")) {
        const QList<QByteArray> parts = line.split(' ');
        // For "HTTP/1.1 404 Not Found" the parts are "HTTP/1.1", "404", "Not" and "Found", and the
        // text from offset 8 + 3 + 2 = 13 on is "Not Found". A status line without a phrase, such
        // as "HTTP/2 200", clears the reason.
        worker->m_reason = parts.size() > 2
                               ? QString::fromLatin1(line.mid(parts[0].size() + parts[1].size() + 2))
                               : QString();
    }
    return length;
}

int THttpDownloadThread::checkEnding(void* self, long long, long long, long long, long long)
{
    // A non-zero return makes libcurl abort the transfer.
    return static_cast<THttpDownloadThread*>(self)->m_ending ? 1 : 0;
}

bool THttpDownloadThread::get()
{
    // The state of the previous request is reset before anything can fail.
    m_statusCode = 0;
    m_reason.clear();
    m_bodyTooLarge = false;
    const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        m_reason = QStringLiteral("the HTTP client could not be created");
        return false;
    }
    CURL* c = curl.get();
    // These buffers and the header list are locals that live until curl_easy_perform has returned;
    // the handle only points at them.
    const QByteArray url = FURL.toUtf8();
    const QByteArray proxy = FProxy.toUtf8();
    const QByteArray accept = QByteArray("Accept: ") + kAccept;
    const std::unique_ptr<curl_slist, CurlDeleter> headers(curl_slist_append(nullptr, accept.constData()));
    char error[CURL_ERROR_SIZE] = {};
    const long timeoutMs = static_cast<long>(m_timeout.count());

    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROXY, proxy.constData());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_USERAGENT, kAgent);
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    // The document may only come over the web, and once on the web only move to https: a
    // redirect to plain http (or to any other scheme) is refused.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // A status of 400 or above ends the transfer with CURLE_HTTP_RETURNED_ERROR instead of
    // delivering a body.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L); // no SIGALRM in a threaded program
    // With the default 20000 ms time-out the connect limit is 10000 ms; with a 5000 ms time-out
    // both limits are 5000 ms.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                     std::min(timeoutMs, static_cast<long>(kMaxConnectTime.count())));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeoutMs);
    // A declared size above the cap fails at once with CURLE_FILESIZE_EXCEEDED. receiveBody
    // catches bodies whose size is not declared.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBody));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &THttpDownloadThread::receiveBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &THttpDownloadThread::receiveHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &THttpDownloadThread::checkEnding);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
    // libcurl makes no progress calls unless this is 0, and without them checkEnding would never
    // run.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);

    const CURLcode result = curl_easy_perform(c);
    long status = 0;
    // The code stays 0 when no response arrived.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    m_statusCode = static_cast<int>(status);
    if (result == CURLE_OK)
        return true;
    // The size message takes precedence. An HTTP error keeps the server's reason phrase when one
    // came. Any other failure takes libcurl's error buffer or, when that is empty, libcurl's text
    // for the result code.
    if (m_bodyTooLarge || result == CURLE_FILESIZE_EXCEEDED)
        m_reason = QStringLiteral("the answer is larger than %1 bytes").arg(kMaxBody);
    else if (result != CURLE_HTTP_RETURNED_ERROR || m_reason.isEmpty())
        m_reason = QString::fromUtf8(error[0] ? error : curl_easy_strerror(result));
    // A failed request leaves no partial body behind.
    FDataStream.clear();
    ORV_Log_Error("THttpDownloadThread %d: GET failed: %s", FThreadNumber, curl_easy_strerror(result));
    return false;
}
