// The manager's update check as the user meets it: the command in the help menu, the check
// at start, the messages, the blinking button and the offer dialog, against a server on
// this machine.

#include "LocalHttpServer.h"
#include "ManagerDesk.h"
#include "QtTestMain.h"
#include "manager/TfrmAppUpdate.h"
#include "manager/UpdateCheck.h"

#include <QAction>
#include <QApplication>
#include <QCommandLinkButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

using Reply = LocalHttpServer::Reply;
using Behaviour = LocalHttpServer::Behaviour;

// The path the local server answers on; each UpdateDesk points the manager's update address at it,
// so every check asks for exactly this path.
const QByteArray kPath = "/nvk/update_chs_std.xml";
// Upper bound for waiting on a check to finish and for a request to reach the server; it is far
// above the per-row time-outs that commandOutcome sets.
constexpr int kWaitMs = 20000;
const QString kVersion = QStringLiteral(BRIVANO_VERSION);

// Wraps already built item elements in the update root after an XML declaration; with no items it
// gives an empty update list.
QByteArray documentOf(const QByteArray& items)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<update>\n" + items + "</update>\n";
}

// Builds one self-closing item element; `extra` is pasted raw inside the tag, so it must begin
// with a space to stay well formed.
QByteArray itemOf(const QByteArray& version, const QByteArray& link, const QByteArray& extra = QByteArray())
{
    return "<item name=\"main\" version=\"" + version + "\" link=\"" + link + "\"" + extra + "/>\n";
}

// Offers the running version with ".1" appended, so a running "2.3" is offered "2.3.1", which the
// tests expect the check to count as newer.
const QByteArray kNewer = documentOf(itemOf(kVersion.toLatin1() + ".1", "https://dl.example.org/new.tar.gz"));

// What one showing of the offer dialog looked like, and the button the test pressed in it.
struct OfferSeen
{
    QString title;
    QString heading;
    QStringList captions;
    QStringList descriptions;
    // Starts true and is ANDed once per button, so a dialog with no item buttons still reports
    // true.
    bool buttonsAboveCancel = true;
};

// Presses `press` (an object name) in the offer dialog as soon as one is up.
class OfferDialogWatch
{
public:
    // Polls every 10 ms for a modal offer dialog. The timer only fires while an event loop runs,
    // such as a dialog's own loop or QSignalSpy::wait. It stops when the watch is destroyed,
    // because the QTimer member goes with it.
    explicit OfferDialogWatch(const QString& press)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, press]() {
            // Any other modal widget, such as a message box, is skipped and polled again on the
            // next tick.
            auto* dialog = qobject_cast<TfrmAppUpdate*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            OfferSeen offer;
            offer.title = dialog->windowTitle();
            // The heading label and the cancel button are looked up by object name and used
            // without a null check, so renaming them in the dialog crashes the watch.
            offer.heading = dialog->findChild<QLabel*>(QStringLiteral("headingLabel"))->text();
            auto* cancel = dialog->findChild<QCommandLinkButton*>(QStringLiteral("cancelButton"));
            int lastY = -1;
            // Item buttons are named itemButton0, itemButton1 and so on; the scan stops at the
            // first missing index, so a gap hides every later button.
            for (int i = 0;; ++i) {
                auto* b = dialog->findChild<QCommandLinkButton*>(QStringLiteral("itemButton%1").arg(i));
                if (!b)
                    break;
                offer.captions << b->text();
                offer.descriptions << b->description();
                // Each button's top edge in dialog coordinates must be strictly below the previous
                // one and above Cancel. For example, tops of 40, 90 and 140 with Cancel at 200
                // give true; a second button at 30 makes it false.
                const int y = b->mapTo(dialog, QPoint(0, 0)).y();
                offer.buttonsAboveCancel =
                    offer.buttonsAboveCancel && y > lastY && y < cancel->mapTo(dialog, QPoint(0, 0)).y();
                lastY = y;
            }
            // The offer is recorded before the click, so its texts are captured while the dialog
            // is still up.
            seen.append(offer);
            dialog->findChild<QCommandLinkButton*>(press)->click();
        });
        m_timer.start();
    }

    // One entry for each tick that found an offer dialog; the tests compare its size to count how
    // many times the dialog appeared.
    QList<OfferSeen> seen;

private:
    QTimer m_timer;
};

// The manager over an empty database, its update address on the local server.
struct UpdateDesk
{
    // The route and settings are set before open(), so a check at start already asks the local
    // server. `reply` defaults to an empty Reply for tests that never reach the server.
    explicit UpdateDesk(bool checkAtStart, const Reply& reply = Reply())
    {
        server.route(kPath, reply);
        desk.settings.auto_check_update = checkAtStart;
        desk.settings.update_url = server.url(kPath);
        desk.open();
        desk.window->resize(1000, 700);
        desk.window->show();
        // The result is stored rather than asserted, because each test checks `exposed` itself.
        exposed = QTest::qWaitForWindowExposed(desk.window.get());
        check = desk.window->findChild<UpdateCheck*>(QStringLiteral("updateCheck"));
        // Replaces link opening with a recorder that reports success, so no browser starts and
        // tests can read which links would have been opened.
        check->openLink = [this](const QString& link) {
            opened << link;
            return true;
        };
    }

    QToolButton* button() const
    {
        return desk.window->findChild<QToolButton*>(QStringLiteral("hasUpdateButton"));
    }
    bool buttonShown() const
    {
        QCoreApplication::processEvents(); // the tool bar lays its buttons out from the event loop
        return button()->isVisible();
    }
    QTimer* blinkTimer() const
    {
        return desk.window->findChild<QTimer*>(QStringLiteral("updateButtonTimer"));
    }
    void command() const { desk.window->findChild<QAction*>(QStringLiteral("actionCheckUpdate"))->trigger(); }
    bool waitForResult() const
    {
        // The spy is created only when this is called, so a checkFinished signal sent earlier is
        // not seen; tests call it right after starting a check.
        QSignalSpy finished(check, &UpdateCheck::checkFinished);
        // Returns false if no result arrives within kWaitMs.
        return finished.wait(kWaitMs);
    }

    // Declared before `desk`, so the server is built first and destroyed after the window, and it
    // keeps answering for the window's whole life.
    LocalHttpServer server;
    ManagerDesk desk{{}};
    UpdateCheck* check = nullptr;
    bool exposed = false;
    QStringList opened;
};

} // namespace

// Lets Reply serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(LocalHttpServer::Reply)

class UpdateWindowTest : public QtTestCase
{
    Q_OBJECT

private slots:
    // With checking at start off, the hint button exists with its caption but stays hidden; the
    // help menu is found by its visible text.
    void titleAndMenuEntry()
    {
        UpdateDesk d(false);
        QVERIFY(d.exposed);
        QCOMPARE(d.desk.window->windowTitle(), QStringLiteral("Brivano-(%1)").arg(kVersion));
        QAction* help = nullptr;
        for (QAction* menu : d.desk.window->menuBar()->actions()) {
            if (menu->text() == QStringLiteral("帮助"))
                help = menu;
        }
        QVERIFY(help && help->menu());
        QAction* entry = d.desk.window->findChild<QAction*>(QStringLiteral("actionCheckUpdate"));
        QVERIFY(help->menu()->actions().contains(entry));
        QCOMPARE(entry->text(), QStringLiteral("看看程序更新没有"));
        QCOMPARE(d.button()->text(), QStringLiteral("软件有新版本!"));
        QVERIFY(!d.buttonShown());
    }

    // The watch is created between the two desks, so an offer dialog raised by the check at start
    // would be cancelled and recorded. The assertions then expect no offer, one request for the
    // desk that checks at start, and none for the other.
    void checkAtStartOnlyWhenSwitchedOn()
    {
        UpdateDesk off(false, {"200 OK", kNewer, {}, Behaviour::Answer});
        QVERIFY(!off.check->requestRunning());
        OfferDialogWatch watch(QStringLiteral("cancelButton")); // an offer at start would be a fault
        UpdateDesk on(true, {"200 OK", kNewer, {}, Behaviour::Answer});
        QVERIFY(on.check->requestRunning());
        QVERIFY(on.waitForResult());
        QVERIFY(watch.seen.isEmpty());
        QCOMPARE(on.server.requests().size(), 1);
        QCOMPARE(off.server.requests().size(), 0);
    }

    // At start a newer version shows nothing but the button, blinking once a second until
    // it is clicked; the click opens the offer.
    void newerAtStartBlinksTheButtonUntilClicked()
    {
        UpdateDesk d(true, {"200 OK", kNewer, {}, Behaviour::Answer});
        QVERIFY(d.exposed);
        OfferDialogWatch watch(QStringLiteral("cancelButton"));
        QVERIFY(d.waitForResult());
        QVERIFY(watch.seen.isEmpty());
        // A newer version found at start shows no message box either.
        QVERIFY(d.desk.dialogs.calls().isEmpty());
        QTRY_VERIFY(d.buttonShown()); // the tool bar lays its buttons out from the event loop
        QVERIFY(d.blinkTimer()->isActive());
        QCOMPARE(d.blinkTimer()->interval(), 1000);
        // The icon's cache key changes when the blink swaps pictures; 5000 ms allows several
        // one-second ticks.
        const qint64 picture = d.button()->icon().cacheKey();
        QTRY_VERIFY_WITH_TIMEOUT(d.button()->icon().cacheKey() != picture, 5000);

        d.button()->click();
        // The count is checked right after the click with no wait, so the click runs the offer
        // dialog modally and the watch's timer fires inside the dialog's own loop.
        QCOMPARE(watch.seen.size(), 1);
        QVERIFY(!d.blinkTimer()->isActive());
        QVERIFY(d.buttonShown());
        QVERIFY(d.opened.isEmpty());
    }

    // In each row, `unreachable` swaps in a closed-port address and `timeoutMs` sets the request
    // time-out. `message` is the text the plain message must equal, or only begin with when
    // `exact` is false.
    void commandOutcome_data()
    {
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("exact"); // else the message only starts so

        const QString latest = QStringLiteral("现在使用的软件版本已经是最新！");
        const QString failed = QStringLiteral("检查软件更新失败:");
        // Equal or older versions, unparsable bodies and a newer item whose link is not a web link
        // all end in the same "already latest" message.
        QTest::newRow("same version") << false
                                      << Reply{"200 OK",
                                               documentOf(itemOf(kVersion.toLatin1(), "https://a.example/")),
                                               {},
                                               Behaviour::Answer}
                                      << 10000 << latest << true;
        QTest::newRow("older version")
            << false
            << Reply{"200 OK", documentOf(itemOf("0.1", "https://a.example/")), {}, Behaviour::Answer}
            << 10000 << latest << true;
        QTest::newRow("garbage") << false << Reply{"200 OK", "\x01\x02<html>nope", {}, Behaviour::Answer}
                                 << 10000 << latest << true;
        QTest::newRow("newer but a file link")
            << false << Reply{"200 OK", documentOf(itemOf("999", "file:///bin/sh")), {}, Behaviour::Answer}
            << 10000 << latest << true;
        // A non-success status is reported with its code and reason phrase and nothing more, so
        // the comparison is exact.
        QTest::newRow("not found") << false << Reply{"404 Not Found", "gone", {}, Behaviour::Answer} << 10000
                                   << failed + QStringLiteral("THttpDownloadThread:code:404, :Not Found")
                                   << true;
        // Connection failures report code 0 followed by error text, whose wording is not pinned
        // down.
        QTest::newRow("unreachable") << true << Reply{} << 10000
                                     << failed + QStringLiteral("THttpDownloadThread:code:0, :") << false;
        // The server stays silent, so only the 500 ms time-out can end the check.
        QTest::newRow("slow") << false << Reply{"200 OK", kNewer, {}, Behaviour::Silent} << 500
                              << failed + QStringLiteral("THttpDownloadThread:code:0, :") << false;
        // The server redirects to plain http on port 1; the expected 301 message means the check
        // reports the redirect status instead of following it.
        QTest::newRow("redirect to http")
            << false
            << Reply{"301 Moved Permanently", {}, {"Location: http://127.0.0.1:1/x.xml"}, Behaviour::Answer}
            << 10000 << failed + QStringLiteral("THttpDownloadThread:code:301, :") << false;
        // The body is kNewer plus 1048576 spaces, so it is always more than 1048576 bytes, and the
        // check must refuse it with an exact size message.
        QTest::newRow("oversize")
            << false << Reply{"200 OK", kNewer + QByteArray(1024 * 1024, ' '), {}, Behaviour::Answer} << 10000
            << failed + QStringLiteral("THttpDownloadThread:code:200, :the answer is larger than "
                                       "1048576 bytes")
            << true;
    }

    void commandOutcome()
    {
        QFETCH(bool, unreachable);
        QFETCH(Reply, reply);
        QFETCH(int, timeoutMs);
        QFETCH(QString, message);
        QFETCH(bool, exact);

        UpdateDesk d(false, reply);
        QVERIFY(d.exposed);
        // Set per row before the command, so the "slow" row ends after 500 ms instead of waiting
        // indefinitely.
        d.check->requestTimeout = std::chrono::milliseconds(timeoutMs);
        // The address is changed after open() but before the command, so this row expects the
        // command to read the setting when it is triggered.
        if (unreachable)
            d.desk.settings.update_url = LocalHttpServer::closedPortUrl();
        d.command();
        QVERIFY(d.waitForResult());
        QCOMPARE(d.desk.dialogs.calls().size(), 1);
        const ScriptedDialogs::Call& box = d.desk.dialogs.calls().first();
        QCOMPARE(box.kind, Dialogs::Kind::Plain);
        if (exact) {
            QCOMPARE(box.text, message);
        } else {
            QVERIFY2(box.text.startsWith(message), qPrintable(box.text));
            QVERIFY2(box.text.size() > message.size(), "the failure says why");
        }
        // After any of these results the button stays hidden, no request is left running and no
        // link is opened.
        QVERIFY(!d.buttonShown());
        QVERIFY(!d.check->requestRunning());
        QVERIFY(d.opened.isEmpty());
    }

    // Three offered items: three buttons in the document's order above "取消"; choosing the
    // third opens the third link and nothing else.
    void threeItemsAndTheThirdChosen()
    {
        // The first item has no showname and the third has mode 1 with an http link; the expected
        // texts show a mode-1 item described by its caption alone, without version lines.
        const QByteArray v = kVersion.toLatin1();
        const QByteArray document =
            documentOf("<item name=\"main\" version=\"" + v +
                       ".1\" link=\"https://dl.example.org/1\"><caption>第一</caption></item>" +
                       "<item name=\"main\" version=\"" + v +
                       ".2\" showname=\"测试版\" link=\"https://dl.example.org/2\">"
                       "<caption>第二</caption></item>" +
                       "<item name=\"main\" version=\"" + v +
                       ".3\" mode=\"1\" showname=\"公告\" link=\"http://dl.example.org/3\">"
                       "<caption>只是公告</caption></item>");
        UpdateDesk d(false, {"200 OK", document, {}, Behaviour::Answer});
        QVERIFY(d.exposed);
        // Object names count from zero, so itemButton2 is the third button.
        OfferDialogWatch watch(QStringLiteral("itemButton2"));
        d.command();
        QVERIFY(d.waitForResult());
        QCOMPARE(watch.seen.size(), 1);
        const OfferSeen& offer = watch.seen.first();
        QCOMPARE(offer.title, QStringLiteral("软件更新"));
        QCOMPARE(offer.heading, QStringLiteral("有以下更新信息:"));
        QCOMPARE(offer.captions,
                 (QStringList{QStringLiteral("点击更新:主程序"), QStringLiteral("点击更新:测试版"),
                              QStringLiteral("点击更新:公告")}));
        QCOMPARE(offer.descriptions,
                 (QStringList{QStringLiteral("服务器上版本：%1.1\n本地版本：%1\n第一").arg(kVersion),
                              QStringLiteral("服务器上版本：%1.2\n本地版本：%1\n第二").arg(kVersion),
                              QStringLiteral("只是公告")}));
        QVERIFY(offer.buttonsAboveCancel);
        QCOMPARE(d.opened, QStringList{QStringLiteral("http://dl.example.org/3")});
        QVERIFY(d.desk.dialogs.calls().isEmpty());
    }

    // Cancel opens nothing and keeps the offer: the command then shows it again at once,
    // without asking the server.
    void cancelKeepsTheOfferForTheCommand()
    {
        // The watch is created only after the check at start has finished, so its first offer
        // comes from the command.
        UpdateDesk d(true, {"200 OK", kNewer, {}, Behaviour::Answer});
        QVERIFY(d.exposed);
        QVERIFY(d.waitForResult());
        OfferDialogWatch watch(QStringLiteral("cancelButton"));
        d.command();
        QCOMPARE(watch.seen.size(), 1);
        QVERIFY(d.opened.isEmpty());
        QVERIFY(d.buttonShown());
        d.command();
        QCOMPARE(watch.seen.size(), 2);
        // The second showing is answered from the kept result, so the server still has just the
        // single request from the start.
        QCOMPARE(d.server.requests().size(), 1);
        QVERIFY(!d.check->requestRunning());
    }

    // A second request while one is pending is refused; closing the window then ignores the
    // pending one, and giving the window back does not wait for the server.
    void secondRequestRefusedAndCloseDoesNotWait()
    {
        // A silent server with a two-minute time-out keeps the first request pending for the whole
        // test.
        UpdateDesk d(false, {"200 OK", {}, {}, Behaviour::Silent});
        QVERIFY(d.exposed);
        d.check->requestTimeout = std::chrono::minutes(2);
        d.command();
        d.command();
        // The second command brings only the refusal message, and no second request is sent.
        QCOMPARE(d.desk.dialogs.texts(), QStringList{QStringLiteral("已经在查询中")});
        // The request is sent asynchronously, so the test waits until the server has actually
        // received it before closing.
        QTRY_COMPARE_WITH_TIMEOUT(d.server.requests().size(), 1, kWaitMs);
        QVERIFY(d.desk.window->close());
        QVERIFY(d.desk.window->closing());
        QElapsedTimer clock;
        clock.start();
        // Destroying the window must return well before the two-minute time-out; 60000 ms is half
        // of it.
        d.desk.window.reset();
        QVERIFY2(clock.elapsed() < 60000, "closing waited for the request's time-out");
        // No failure message appears after the close, so the pending result is ignored.
        QCOMPARE(d.desk.dialogs.texts(), QStringList{QStringLiteral("已经在查询中")});
    }

    // Only http and https links with a host are expected to count as openable, whatever the
    // scheme's letter case; relative paths, empty text and other schemes are expected to be
    // refused.
    void onlyWebLinksAreOpened_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("openable");
        QTest::newRow("https") << QStringLiteral("https://dl.example.org/a.tar.gz") << true;
        QTest::newRow("http") << QStringLiteral("http://dl.example.org/a") << true;
        QTest::newRow("capitals") << QStringLiteral("HTTPS://DL.EXAMPLE.ORG/") << true;
        QTest::newRow("file") << QStringLiteral("file:///usr/bin/xterm") << false;
        QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("data") << QStringLiteral("data:text/html,hi") << false;
        QTest::newRow("no host") << QStringLiteral("https:///a") << false;
        QTest::newRow("relative") << QStringLiteral("/usr/bin/xterm") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("mail") << QStringLiteral("mailto:a@example.org") << false;
    }

    void onlyWebLinksAreOpened()
    {
        QFETCH(QString, link);
        QFETCH(bool, openable);
        // The static link test is called directly, without a window or server.
        QCOMPARE(UpdateCheck::IsOpenableLink(link), openable);
    }
};

BRIVANO_QTEST_MAIN(UpdateWindowTest)
#include "UpdateWindowTest.moc"
