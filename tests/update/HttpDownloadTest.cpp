// The update check's download worker against a server on this machine: what counts as a
// fetched document, what the failure says, and that no server can keep it or its owner.

#include "LocalHttpServer.h"
#include "QtTestCase.h"
#include "manager/THttpDownloadThread.h"

#include <QElapsedTimer>
#include <memory>

namespace {

// Where fetchOutcome sends the worker: the test's own server, a port with no listener, or an
// address that is not HTTP.
enum class Target
{
    Served,     // the path on the test's server
    ClosedPort, // nothing listens
    NotTheWeb,  // a file address
};

// The longest wait for any one result. It is larger than every time-out the fetch rows give the
// worker, so a worker time-out shows up as a failed result, not as a missing one.
constexpr int kResultWaitMs = 20000;

} // namespace

// Registers the types that addColumn and QFETCH carry through the data table.
Q_DECLARE_METATYPE(LocalHttpServer::Reply)
Q_DECLARE_METATYPE(Target)

class HttpDownloadTest : public QtTestCase
{
    Q_OBJECT

    struct Outcome
    {
        // Set by the result slot; it stays false when no result arrived within kResultWaitMs.
        bool arrived = false;
        bool success = false;
        QByteArray body;
        QString error;
    };

    // Starts a worker on url and waits for its result, taken as the window takes it.
    Outcome fetch(const QString& url, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        // The worker is a local, so it is destroyed when fetch returns, after the slot has copied
        // its data and error text.
        THttpDownloadThread worker(0);
        worker.setTimeout(timeout);
        Outcome outcome;
        // The connection is queued, so the slot runs on this thread's event loop while QTRY polls
        // it. The slot copies the outcome out of the worker and puts the worker back into
        // hdtsReady.
        connect(
            &worker, &THttpDownloadThread::resultReady, this,
            [&outcome](THttpDownloadThread* from, bool success) {
                outcome.arrived = true;
                outcome.success = success;
                outcome.body = from->data();
                outcome.error = from->errorText();
                from->setState(THttpDownloadThread::hdtsReady);
            },
            Qt::QueuedConnection);
        // The thread is running before it gets its URL, its busy state and Wakeup;
        // servesOneRequestAfterAnother shows that the same running worker can take a second URL
        // and Wakeup.
        worker.start();
        worker.setURL(url);
        worker.setState(THttpDownloadThread::hdtsBusy);
        worker.Wakeup();
        // QTRY_VERIFY_WITH_TIMEOUT returns from the enclosing function when it fails, so it is
        // wrapped in a void lambda. This lets fetch still return an Outcome, with arrived left
        // false.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(outcome.arrived, kResultWaitMs); }();
        return outcome;
    }

private slots:
    void fetchOutcome_data()
    {
        using Reply = LocalHttpServer::Reply;
        using B = LocalHttpServer::Behaviour;
        // Each row gives the target, how the server answers, the worker's time-out in ms, the
        // expected success, and two checks on the failure text.
        QTest::addColumn<Target>("target");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("errorStart"); // the failure text starts so
        QTest::addColumn<QString>("errorPart");  // and contains this

        const QByteArray document =
            "<update><item name=\"main\" version=\"9\" link=\"https://a.example/\"/></update>";
        // A body of exactly kMaxBody bytes. The tooLarge text expects that limit to print as
        // 1048576, and one extra byte makes the two over-the-limit rows.
        const QByteArray mebibyte(THttpDownloadThread::kMaxBody, 'x');
        const QString tooLarge = QStringLiteral("the answer is larger than 1048576 bytes");
        QTest::newRow("document") << Target::Served << Reply{"200 OK", document, {}, B::Answer} << 10000
                                  << true << QString() << QString();
        QTest::newRow("exactly the largest body")
            << Target::Served << Reply{"200 OK", mebibyte, {}, B::Answer} << 10000 << true << QString()
            << QString();
        QTest::newRow("not found") << Target::Served << Reply{"404 Not Found", "gone", {}, B::Answer} << 10000
                                   << false << QStringLiteral("THttpDownloadThread:code:404, :Not Found")
                                   << QString();
        QTest::newRow("server error")
            << Target::Served << Reply{"500 Internal Server Error", "oops", {}, B::Answer} << 10000 << false
            << QStringLiteral("THttpDownloadThread:code:500, :Internal Server Error") << QString();
        // The server never answers, so the 500 ms time-out ends the request. No status arrived, so
        // the code stays 0, and the text must mention the time-out.
        QTest::newRow("silent server")
            << Target::Served << Reply{"200 OK", {}, {}, B::Silent} << 500 << false
            << QStringLiteral("THttpDownloadThread:code:0, :") << QStringLiteral("timed out");
        // Content-Length promises the whole document but only half arrives; the status 200 is kept
        // in the text, yet the fetch still fails.
        QTest::newRow("body cut off")
            << Target::Served << Reply{"200 OK", document, {}, B::CutOff} << 10000 << false
            << QStringLiteral("THttpDownloadThread:code:200, :") << QString();
        QTest::newRow("body over the limit, announced")
            << Target::Served << Reply{"200 OK", mebibyte + 'x', {}, B::Answer} << 10000 << false
            << QStringLiteral("THttpDownloadThread:code:200, :") + tooLarge << QString();
        // With no Content-Length, the size can only be found while reading; the same limit text is
        // expected as when the length was announced.
        QTest::newRow("body over the limit, unannounced")
            << Target::Served << Reply{"200 OK", mebibyte + 'x', {}, B::NoLength} << 10000 << false
            << QStringLiteral("THttpDownloadThread:code:200, :") + tooLarge << QString();
        // No connection means no HTTP status, so the code is 0.
        QTest::newRow("nothing listens") << Target::ClosedPort << Reply{} << 10000 << false
                                         << QStringLiteral("THttpDownloadThread:code:0, :") << QString();
        // A file: address must fail with code 0, and no document is returned.
        QTest::newRow("not a web address") << Target::NotTheWeb << Reply{} << 10000 << false
                                           << QStringLiteral("THttpDownloadThread:code:0, :") << QString();
    }

    void fetchOutcome()
    {
        QFETCH(Target, target);
        QFETCH(LocalHttpServer::Reply, reply);
        QFETCH(int, timeoutMs);
        QFETCH(bool, success);
        QFETCH(QString, errorStart);
        QFETCH(QString, errorPart);

        LocalHttpServer server;
        // Every row uses the same path; only ClosedPort and NotTheWeb replace the URL below.
        server.route("/nvk/update_chs_std.xml", reply);
        QString url = server.url("/nvk/update_chs_std.xml");
        if (target == Target::ClosedPort)
            url = LocalHttpServer::closedPortUrl();
        else if (target == Target::NotTheWeb)
            url = QStringLiteral("file:///etc/passwd");

        const Outcome outcome = fetch(url, std::chrono::milliseconds(timeoutMs));
        QVERIFY(outcome.arrived);
        QCOMPARE(outcome.success, success);
        if (success) {
            QCOMPARE(outcome.body, reply.body);
            return;
        }
        QVERIFY2(outcome.error.startsWith(errorStart), qPrintable(outcome.error));
        // The prefix with code 0 and nothing after it is 29 characters, so every failure text must
        // be longer than that, which means it carries a reason.
        QVERIFY2(outcome.error.size() > QStringLiteral("THttpDownloadThread:code:0, :").size(),
                 "a failure always says why");
        QVERIFY2(outcome.error.contains(errorPart), qPrintable(outcome.error));
        QVERIFY2(outcome.body.isEmpty(), "a failed fetch leaves no document to read");
    }

    void sendsTheAcceptAndAgentHeaders()
    {
        LocalHttpServer server;
        server.route("/doc", {"200 OK", "<update/>", {}, LocalHttpServer::Behaviour::Answer});
        // Exactly one request must arrive, so the headers checked are those of that one request
        // and there was no retry.
        QVERIFY(fetch(server.url("/doc")).success);
        QCOMPARE(server.requests().size(), 1);
        const auto& headers = server.requests().first().headers;
        // The server stores header names in lower case, so the lookups use lower case; the values
        // must match byte for byte.
        QCOMPARE(headers.value("accept"),
                 QByteArray("text/plain, text/html, text/xml, text/xml-external-parsed-entity, "
                            "application/octet-stream, image/*"));
        QCOMPARE(headers.value("user-agent"),
                 QByteArray(
                     "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 6.1; WOW64; Trident/7.0; SLCC2; .NET CLR "
                     "2.0.50727; .NET CLR 3.5.30729; .NET CLR 3.0.30729; Media Center PC 6.0; .NET4.0C; "
                     ".NET4.0E)"));
    }

    // A redirect may lead to https only: plain http, even on the same machine, is refused
    // and never asked.
    void refusesARedirectToPlainHttp()
    {
        LocalHttpServer target;
        target.route("/doc", {"200 OK", "<update/>", {}, LocalHttpServer::Behaviour::Answer});
        LocalHttpServer server;
        server.route("/moved", {"302 Found",
                                {},
                                {"Location: " + target.url("/doc").toLatin1()},
                                LocalHttpServer::Behaviour::Answer});
        const Outcome outcome = fetch(server.url("/moved"));
        QVERIFY(!outcome.success);
        // The failure keeps the 302 status of the redirect itself, and the target server must
        // record no request at all.
        QVERIFY2(outcome.error.startsWith(QStringLiteral("THttpDownloadThread:code:302, :")),
                 qPrintable(outcome.error));
        QCOMPARE(target.requests().size(), 0);
    }

    // A certificate no trusted authority signed ends the request before anything is asked.
    void refusesAnUntrustedCertificate()
    {
        // Because the certificate is self-signed, verification fails during the handshake. No HTTP
        // answer exists, so the code is 0.
        LocalHttpServer server(LocalHttpServer::Transport::SelfSignedTls);
        server.route("/doc", {"200 OK", "<update/>", {}, LocalHttpServer::Behaviour::Answer});
        const Outcome outcome = fetch(server.url("/doc"));
        QVERIFY(!outcome.success);
        QVERIFY2(outcome.error.startsWith(QStringLiteral("THttpDownloadThread:code:0, :")),
                 qPrintable(outcome.error));
        QVERIFY2(outcome.error.contains(QStringLiteral("certificate")), qPrintable(outcome.error));
        // The server records a request only after the handshake and the headers, so zero requests
        // shows that nothing was sent.
        QCOMPARE(server.requests().size(), 0);
    }

    // One worker serves one request after the other; each result is the new one.
    void servesOneRequestAfterAnother()
    {
        LocalHttpServer server;
        server.route("/a", {"200 OK", "first", {}, LocalHttpServer::Behaviour::Answer});
        server.route("/b", {"200 OK", "second", {}, LocalHttpServer::Behaviour::Answer});
        // Unlike fetch, this test never calls setState and its slot never sets hdtsReady, yet a
        // second Wakeup must still give a second result.
        THttpDownloadThread worker(0);
        QList<QByteArray> bodies;
        connect(
            &worker, &THttpDownloadThread::resultReady, this,
            [&bodies](THttpDownloadThread* from, bool) { bodies << from->data(); }, Qt::QueuedConnection);
        worker.start();
        worker.setURL(server.url("/a"));
        worker.Wakeup();
        // The URL is changed only after the first body is in, so the two requests cannot overlap.
        QTRY_COMPARE_WITH_TIMEOUT(bodies.size(), 1, kResultWaitMs);
        worker.setURL(server.url("/b"));
        worker.Wakeup();
        QTRY_COMPARE_WITH_TIMEOUT(bodies.size(), 2, kResultWaitMs);
        // The order matters: the first body must come before the second.
        QCOMPARE(bodies, (QList<QByteArray>{"first", "second"}));
    }

    // Giving the worker back while a server keeps it waiting ends the request at once,
    // long before its time-out, and no result is announced.
    void endsARunningRequestWhenDestroyed()
    {
        LocalHttpServer server;
        // In Silent mode the server reads and records the request but never answers, so the worker
        // stays waiting.
        server.route("/doc", {"200 OK", {}, {}, LocalHttpServer::Behaviour::Silent});
        auto worker = std::make_unique<THttpDownloadThread>(0);
        // The time-out is two minutes, so only destroying the worker, not its time-out, can end
        // the wait within 60 s.
        worker->setTimeout(std::chrono::minutes(2));
        bool announced = false;
        connect(
            worker.get(), &THttpDownloadThread::resultReady, this, [&announced]() { announced = true; },
            Qt::QueuedConnection);
        worker->start();
        worker->setURL(server.url("/doc"));
        worker->Wakeup();
        // The worker is destroyed only once the server holds the request, so it is surely in the
        // middle of one.
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, kResultWaitMs);
        QElapsedTimer clock;
        clock.start();
        // Destruction must return in well under the time-out; 60000 ms is half of it.
        worker.reset();
        QVERIFY2(clock.elapsed() < 60000, "the request ran to its time-out");
        // Any resultReady still queued would be delivered here, and none may arrive.
        QCoreApplication::processEvents();
        QVERIFY(!announced);
    }
};

BRIVANO_QTEST_CORE_MAIN(HttpDownloadTest)
#include "HttpDownloadTest.moc"
