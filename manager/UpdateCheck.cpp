/*
 * Drives the update check for a main window. A menu action or the tool bar button starts a check
 * or shows a waiting offer, an HTTP worker thread fetches the update document, and TfrmAppUpdate
 * presents the parsed offer. A request creates the worker or reuses an idle one, and refuses while
 * it is busy. The queued result is handled on the window's thread: the worker is dropped, the
 * document is parsed against a one-item description of the installed program, and the parse is
 * kept in m_pnoticeItems until the next parse or destruction. An offer with items shows the button
 * and makes its picture blink once a second. Message boxes and the immediate offer appear only
 * once the menu action has set m_updateneewshow. Choosing an item opens its link only if it is an
 * http or https address.
 */
#include "manager/UpdateCheck.h"

#include "common/dialogs/Dialogs.h"
#include "common/dialogs/EventBoundary.h"
#include "common/settings/TAppSettings.h"
#include "maker/orv_common/orv_common.h"
#include "manager/THttpDownloadThread.h"
#include "manager/TfrmAppUpdate.h"
#include "platform/Launcher.h"

#include <QAction>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace {

constexpr int kBlinkMs = 1000;
constexpr int kPictureSize = 16;

// The tool bar's "new version" picture: an orange disc with a white arrow pointing up.
QIcon newVersionPicture()
{
    QPixmap pixmap(kPictureSize, kPictureSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf0, 0x80, 0x10));
    // The half-pixel inset keeps the antialiased edge of the 15-pixel disc inside the 16-pixel
    // image.
    p.drawEllipse(QRectF(0.5, 0.5, kPictureSize - 1, kPictureSize - 1));
    p.setBrush(Qt::white);
    QPainterPath arrow;
    // The arrow is drawn in 16-pixel coordinates: the tip is at (8,3), the head is 10 wide at y
    // 8.5, and the shaft is 4 wide down to y 13.
    arrow.moveTo(8, 3);
    arrow.lineTo(13, 8.5);
    arrow.lineTo(10, 8.5);
    arrow.lineTo(10, 13);
    arrow.lineTo(6, 13);
    arrow.lineTo(6, 8.5);
    arrow.lineTo(3, 8.5);
    arrow.closeSubpath();
    p.drawPath(arrow);
    return QIcon(pixmap);
}

// "No picture" keeps the picture's room, so the caption does not jump while it blinks.
QIcon noPicture()
{
    QPixmap pixmap(kPictureSize, kPictureSize);
    pixmap.fill(Qt::transparent);
    return QIcon(pixmap);
}

// The installed part the reader compares against; its texts live for the call only.
struct LocalConfiguration
{
    LocalConfiguration()
    {
        // The item points into the UTF-16 buffers of the QString members, which is why copying is
        // deleted: a copy would still point at the original's strings.
        item.itemname = reinterpret_cast<const orv_char16*>(name.utf16());
        item.pshowname = reinterpret_cast<const orv_char16*>(showName.utf16());
        item.pversiondata = reinterpret_cast<const orv_char16*>(version.utf16());
        item.versionCompareMode = 0;
        cfg.itemcount = 1;
        cfg.pitems = &item;
    }
    LocalConfiguration(const LocalConfiguration&) = delete;
    LocalConfiguration& operator=(const LocalConfiguration&) = delete;

    const QString name = QStringLiteral("main");
    const QString showName = QStringLiteral("主程序");
    const QString version = QStringLiteral(BRIVANO_VERSION);
    tnoticeCFGItem item{};
    tnoticeCFG cfg{};
};

} // namespace

// openLink and requestTimeout are public settings that default to the platform launcher and the
// worker's default timeout.
UpdateCheck::UpdateCheck(TAppSettings& settings, QWidget* window)
    : QObject(window), openLink(&Launcher::openUrl), requestTimeout(THttpDownloadThread::kDefaultTimeout),
      m_settings(settings), m_window(window)
{
    setObjectName(QStringLiteral("updateCheck"));
    m_updateAction = new QAction(QStringLiteral("看看程序更新没有"), this);
    m_updateAction->setObjectName(QStringLiteral("actionCheckUpdate"));
    connect(m_updateAction, &QAction::triggered, this,
            [this]() { RunAtEventBoundary([this]() { UpdateActionExecute(); }, m_window); });

    // The button is parented to the window and stays hidden until an offer arrives; placeButtonOn
    // can later put it on a tool bar.
    m_hasUpdateButton = new QToolButton(window);
    m_hasUpdateButton->setObjectName(QStringLiteral("hasUpdateButton"));
    m_hasUpdateButton->setText(QStringLiteral("软件有新版本!"));
    m_hasUpdateButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_hasUpdateButton->setIcon(newVersionPicture());
    m_hasUpdateButton->setVisible(false);
    connect(m_hasUpdateButton, &QToolButton::clicked, this,
            [this]() { RunAtEventBoundary([this]() { toolbtnHasUpdateClick(); }, m_window); });

    m_updateButtonTimer = new QTimer(this);
    m_updateButtonTimer->setObjectName(QStringLiteral("updateButtonTimer"));
    m_updateButtonTimer->setInterval(kBlinkMs);
    connect(m_updateButtonTimer, &QTimer::timeout, this, &UpdateCheck::blink);
}

UpdateCheck::~UpdateCheck()
{
    releaseResult();
    m_updateHttpThread.reset(); // ends a running GET and waits for the thread
}

QString UpdateCheck::MainTitle()
{
    return QStringLiteral("Brivano") + QStringLiteral("-(") + QStringLiteral(BRIVANO_VERSION) + u')';
}

bool UpdateCheck::IsOpenableLink(const QString& link)
{
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

void UpdateCheck::placeButtonOn(QToolBar* toolBar)
{
    // Once the button is on a tool bar, its visibility is controlled through the returned action,
    // because a tool bar shows and hides its widgets through their actions.
    m_hasUpdateButtonPlace = toolBar->addWidget(m_hasUpdateButton);
    m_hasUpdateButtonPlace->setVisible(false);
}

void UpdateCheck::showButton(bool visible)
{
    if (m_hasUpdateButtonPlace)
        m_hasUpdateButtonPlace->setVisible(visible);
    else
        m_hasUpdateButton->setVisible(visible);
}

bool UpdateCheck::offerWaiting() const
{
    // The lone button is tested with isHidden rather than isVisible, so a shown button counts even
    // while the window itself is not yet visible.
    return m_hasUpdateButtonPlace ? m_hasUpdateButtonPlace->isVisible() : !m_hasUpdateButton->isHidden();
}

void UpdateCheck::checkAtStart()
{
    if (m_settings.auto_check_update)
        CheckForUpdate();
}

void UpdateCheck::UpdateActionExecute()
{
    // Setting this flag makes every later result speak in message boxes and opens an offer at
    // once; no code here clears it again.
    m_updateneewshow = true;
    if (offerWaiting())
        toolbtnHasUpdateClick(); // an offer is waiting: show it without asking again
    else
        CheckForUpdate();
}

void UpdateCheck::CheckForUpdate()
{
    RequestUpdateDocument(m_settings.update_url);
}

void UpdateCheck::RequestUpdateDocument(const QString& url)
{
    // On the first request the worker is created, its result is connected, and its thread is
    // started.
    if (!m_updateHttpThread) {
        m_updateHttpThread = std::make_unique<THttpDownloadThread>(0);
        // Queued: the result reaches the window on its own thread, after the worker has gone
        // back to waiting.
        connect(m_updateHttpThread.get(), &THttpDownloadThread::resultReady, this,
                &UpdateCheck::WmUpdateThreadResult, Qt::QueuedConnection);
        m_updateHttpThread->start();
    } else if (m_updateHttpThread->State() == THttpDownloadThread::hdtsBusy) {
        Dialogs::instance().message(Dialogs::Kind::Plain, QStringLiteral("已经在查询中"), QString(),
                                    m_window);
        return;
    }
    m_updateHttpThread->setTimeout(requestTimeout);
    m_updateHttpThread->setURL(url);
    // The state is set to busy before Wakeup, so a request arriving in between is refused by the
    // check above.
    m_updateHttpThread->setState(THttpDownloadThread::hdtsBusy);
    m_updateHttpThread->Wakeup();
}

void UpdateCheck::WmUpdateThreadResult(THttpDownloadThread* worker, bool success)
{
    // Comparing pointers ignores a result from a worker that has already been reset.
    if (worker != m_updateHttpThread.get())
        return; // a worker already given back
    // windowClosing is an optional hook; when none is set, the result is always processed.
    if (windowClosing && windowClosing())
        return; // the worker goes with the window
    // The worker is given back before anything is shown: the next check makes a new one,
    // and no box can be left waiting over a worker that is still held.
    const QByteArray document = worker->data();
    const QString errorText = worker->errorText();
    // The data and error text are copied out first because the reset below destroys the worker.
    worker->setState(THttpDownloadThread::hdtsReady);
    m_updateHttpThread.reset();
    RunAtEventBoundary([&]() { ProcessUpdateThreadResults(success, document, errorText); }, m_window);
    emit checkFinished();
}

void UpdateCheck::ProcessUpdateThreadResults(bool success, const QByteArray& document,
                                             const QString& errorText)
{
    // The previous offer's blinking and button are cleared before the new result is judged, so a
    // failed check also hides an old offer.
    m_updateButtonTimer->stop();
    showButton(false);
    if (!success) {
        if (m_updateneewshow)
            Dialogs::instance().message(Dialogs::Kind::Plain,
                                        QStringLiteral("检查软件更新失败:%1").arg(errorText), QString(),
                                        m_window);
        ORV_Log_Error("ProcessResults() failed:%s", errorText.toUtf8().constData());
        return;
    }
    releaseResult();
    // The local description lives only for this parse, and its strings stay valid while
    // ParseAppUpdateInfo reads them.
    const LocalConfiguration local;
    m_pnoticeItems =
        ParseAppUpdateInfo(document.constData(), static_cast<int32_t>(document.size()), &local.cfg);
    if (!m_pnoticeItems)
        ORV_Log_Error("the update document (%lld bytes) could not be read",
                      static_cast<long long>(document.size()));
    // Only a parsed result with at least one item counts as an offer; a parse failure or an empty
    // list falls through to the "already newest" message.
    if (m_pnoticeItems && m_pnoticeItems->itemscount > 0) {
        showButton(true);
        m_updateButtonTimer->start();
        if (m_updateneewshow)
            toolbtnHasUpdateClick();
    } else if (m_updateneewshow) {
        Dialogs::instance().message(Dialogs::Kind::Plain, QStringLiteral("现在使用的软件版本已经是最新！"),
                                    QString(), m_window);
    }
}

void UpdateCheck::releaseResult()
{
    ParseAppUpdateInfo_free(m_pnoticeItems);
    m_pnoticeItems = nullptr;
}

void UpdateCheck::blink()
{
    m_pictureShown = !m_pictureShown;
    // The icon alternates with a transparent one of the same size on each kBlinkMs tick.
    m_hasUpdateButton->setIcon(m_pictureShown ? newVersionPicture() : noPicture());
}

void UpdateCheck::toolbtnHasUpdateClick()
{
    m_updateButtonTimer->stop();
    // Opening the offer stops the blinking and leaves the picture shown; the button itself stays
    // visible.
    m_pictureShown = true;
    m_hasUpdateButton->setIcon(newVersionPicture());
    // A click with no parsed offer, or an empty one, ends here without showing the dialog.
    if (!m_pnoticeItems || m_pnoticeItems->itemscount <= 0)
        return;
    TfrmAppUpdate dialog(m_window);
    dialog.setnoticeItems(m_pnoticeItems);
    // Cancel, closing the dialog, or an accepted dialog without a result item ends here without
    // opening anything.
    if (dialog.exec() != QDialog::Accepted || !dialog.resultItem())
        return;
    const QString link = QString::fromUtf16(dialog.resultItem()->pfilelink);
    // The reader offers web links only; the check is repeated here because the browser
    // would run a file: or script address as readily as a web page.
    if (!IsOpenableLink(link)) {
        ORV_Log_Error("update link refused: not an http(s) address");
        return;
    }
    // openLink can be replaced or cleared, and when it is empty nothing is opened.
    if (openLink)
        openLink(link);
}
