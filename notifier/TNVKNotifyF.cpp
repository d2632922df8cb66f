/*
 * Builds the reminder window: a text browser showing a generated page above a fixed bar of face
 * buttons, with a one-second countdown timer. The constructor lays out the widgets, then
 * FormCreate resets the lists, starts or hides the countdown, applies the lock state and restores
 * the stored placement. The first show runs FormShow, which passes the start-up rows to SetTable.
 * SetTable shows either the locked page or builds FDatasource and FLists and shows the full page
 * through a written file. The bar commands stop the countdown and run their work through
 * RunAtEventBoundary, and every close saves the placement.
 */
#include "notifier/TNVKNotifyF.h"

#include "common/dialogs/Dialogs.h"
#include "common/dialogs/EventBoundary.h"
#include "common/exchange/PhoneListWriter.h"
#include "common/exchange/RecordFileWriter.h"
#include "common/settings/DialogFolders.h"
#include "common/settings/PathHelpers.h"
#include "common/settings/TAppSettings.h"
#include "notifier/FaceButton.h"
#include "notifier/NotifierLog.h"
#include "notifier/ReminderPage.h"
#include "notifier/TFormPlacement.h"
#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "platform/Launcher.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>

namespace {

// This is the client size at construction; restorePlacement replaces it when a usable size is
// stored.
constexpr int kClientWidth = 405;
constexpr int kClientHeight = 466;
const QMargins kPageMargins(9, 10, 1, 1);
constexpr int kBarHeight = 65;
constexpr int kGap = 12;
const QSize kFaceSize(77, 28);
const QSize kPhoneFaceSize(108, 28);
constexpr int kCountdownPixelSize = 12;

// The page's scroll bars as a web page's are drawn: a light track with a darker thumb. The
// style's own bar draws its thumb lighter than its track, which beside the white page read
// as a thumb at the bottom while the page stood at its top.
const QString kPageScrollBarStyle = QStringLiteral(
    "QScrollBar:vertical{background:#F0F0F0;width:17px;margin:17px 0 17px 0;border:none;}"
    "QScrollBar:horizontal{background:#F0F0F0;height:17px;margin:0 17px 0 17px;border:none;}"
    "QScrollBar::handle{background:#C1C1C1;}"
    "QScrollBar::handle:vertical{min-height:24px;margin:0 2px;}"
    "QScrollBar::handle:horizontal{min-width:24px;margin:2px 0;}"
    "QScrollBar::handle:hover{background:#A8A8A8;}"
    "QScrollBar::handle:pressed{background:#787878;}"
    "QScrollBar::sub-line,QScrollBar::add-line{subcontrol-origin:margin;background:#F0F0F0;border:none;}"
    "QScrollBar::sub-line:vertical{subcontrol-position:top;height:17px;}"
    "QScrollBar::add-line:vertical{subcontrol-position:bottom;height:17px;}"
    "QScrollBar::sub-line:horizontal{subcontrol-position:left;width:17px;}"
    "QScrollBar::add-line:horizontal{subcontrol-position:right;width:17px;}"
    "QScrollBar::up-arrow{width:0;height:0;border-left:4px solid #F0F0F0;border-right:4px solid "
    "#F0F0F0;border-bottom:5px solid #606060;}"
    "QScrollBar::down-arrow{width:0;height:0;border-left:4px solid #F0F0F0;border-right:4px solid "
    "#F0F0F0;border-top:5px solid #606060;}"
    "QScrollBar::left-arrow{width:0;height:0;border-top:4px solid #F0F0F0;border-bottom:4px solid "
    "#F0F0F0;border-right:5px solid #606060;}"
    "QScrollBar::right-arrow{width:0;height:0;border-top:4px solid #F0F0F0;border-bottom:4px solid "
    "#F0F0F0;border-left:5px solid #606060;}"
    "QScrollBar::add-page,QScrollBar::sub-page{background:none;}");

const QString kOverwriteQuestion =
    QStringLiteral("你要指定的文件已经存在，可能包含有以前的记录，要覆盖它吗？");

// onCountdownTick passes 10 - FCount, so the caption counts from 10 down to 0.
QString countdownText(int seconds)
{
    return QStringLiteral("%1秒后关闭").arg(seconds);
}

// Keeps only each item's name and first phone number, in list order.
QList<PhoneEntry> phoneEntries(const QList<tlistiteminfo>& items)
{
    QList<PhoneEntry> entries;
    entries.reserve(items.size());
    for (const tlistiteminfo& item : items)
        entries.append({item.fname, item.telnum1});
    return entries;
}

} // namespace

TNVKNotifyF::TNVKNotifyF(TAppSettings& settings, QWidget* parent) : QWidget(parent), m_settings(settings)
{
    setWindowTitle(QStringLiteral("Brivano2016-提醒"));
    // With deletion on close off, close() only hides the window, so its lists and page outlive the
    // close.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xE8, 0xE8, 0xE8));
    setPalette(pal);
    QFont songti(QStringLiteral("宋体"));
    songti.setPixelSize(15);
    setFont(songti);

    m_pageBrowser = new QTextBrowser(this);
    m_pageBrowser->setObjectName(QStringLiteral("pageBrowser"));
    // Clicked links do not navigate the browser away from the page.
    m_pageBrowser->setOpenLinks(false);
    m_pageBrowser->verticalScrollBar()->setStyleSheet(kPageScrollBarStyle);
    m_pageBrowser->horizontalScrollBar()->setStyleSheet(kPageScrollBarStyle);
    m_countdownTimer = new QTimer(this);
    m_countdownTimer->setObjectName(QStringLiteral("countdownTimer"));
    m_countdownTimer->setInterval(1000);
    connect(m_countdownTimer, &QTimer::timeout, this, &TNVKNotifyF::onCountdownTick);

    // The page keeps its design distances to the window's edges (9 left, 10 top, 1 right
    // and 1 above the bar); the bar spans the whole width at the bottom.
    auto* pageLayout = new QVBoxLayout;
    pageLayout->setContentsMargins(kPageMargins);
    pageLayout->addWidget(m_pageBrowser);
    auto* windowLayout = new QVBoxLayout(this);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->setSpacing(0);
    // Stretch 1 gives the page all the height that the fixed 65-pixel bar leaves.
    windowLayout->addLayout(pageLayout, 1);
    windowLayout->addWidget(buildButtonBar());
    resize(kClientWidth, kClientHeight);

    // This is the default manager launcher; setStartManagerHandler can replace it.
    m_startManager = [] { return Launcher::startDetached(ProgramFolder() + QStringLiteral("/BrivdeskP")); };
    // It runs last because it uses the countdown label, the timer and the save and password
    // buttons built above.
    FormCreate();
}

QWidget* TNVKNotifyF::buildButtonBar()
{
    m_buttonBar = new QWidget(this);
    m_buttonBar->setObjectName(QStringLiteral("buttonBar"));
    m_buttonBar->setFixedHeight(kBarHeight);

    const auto button = [this](const QString& label, QSize size, const char* name,
                               void (TNVKNotifyF::*command)()) {
        auto* b = new FaceButton(label, size, m_buttonBar);
        b->setObjectName(QLatin1String(name));
        connect(b, &QToolButton::clicked, this, command);
        return b;
    };
    m_phoneExportButton = button(QStringLiteral("导出电话号码"), kPhoneFaceSize, "phoneExportButton",
                                 &TNVKNotifyF::exportPhoneNumbers);
    m_managerButton = button(QStringLiteral("管理"), kFaceSize, "managerButton", &TNVKNotifyF::startManager);
    m_saveButton = button(QStringLiteral("保存"), kFaceSize, "saveButton", &TNVKNotifyF::saveShownRecords);
    m_passwordButton =
        button(QStringLiteral("输入密码"), kFaceSize, "passwordButton", &TNVKNotifyF::enterPassword);
    m_closeButton = button(QStringLiteral("关闭"), kFaceSize, "closeButton", &TNVKNotifyF::closeReminder);

    m_countdownLabel = new QLabel(m_buttonBar);
    m_countdownLabel->setObjectName(QStringLiteral("countdownLabel"));
    m_countdownLabel->setAttribute(Qt::WA_TranslucentBackground);
    m_countdownLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont countdownFont = font();
    countdownFont.setPixelSize(kCountdownPixelSize); // fits the strip under the buttons
    m_countdownLabel->setFont(countdownFont);

    // Right to left with 12-pixel gaps, the buttons vertically centred in the bar (whole-
    // number division). The save and password buttons share one place: only one of them
    // is ever shown, and a hidden widget takes no room in a layout. The countdown has no
    // room beside the buttons, so it takes the strip under the leftmost one.
    const int top = (kBarHeight - kFaceSize.height()) / 2;
    auto* phoneColumn = new QVBoxLayout;
    phoneColumn->setSpacing(0);
    phoneColumn->addWidget(m_phoneExportButton, 0, Qt::AlignTop);
    // Stretch 1 lets the countdown label fill the strip under the phone button.
    phoneColumn->addWidget(m_countdownLabel, 1);
    auto* bar = new QHBoxLayout(m_buttonBar);
    // The top margin is (65 - 28) / 2 = 18 for every button, since each face is 28 pixels high.
    // The right margin keeps the 12-pixel gap at the edge.
    bar->setContentsMargins(0, top, kGap, 0);
    bar->setSpacing(kGap);
    bar->addStretch(1);
    bar->addLayout(phoneColumn);
    for (FaceButton* b : {m_managerButton, m_saveButton, m_passwordButton, m_closeButton})
        bar->addWidget(b, 0, Qt::AlignTop);
    return m_buttonBar;
}

TNVKNotifyF::~TNVKNotifyF()
{
    NotifierLog::info("TNVKNotifyF.FormDestroy");
}

void TNVKNotifyF::FormCreate()
{
    NotifierLog::info("TNVKNotifyF.FormCreate");
    // Setting this here makes the first showEvent run FormShow.
    ffirstshow = true;
    // Nothing is loaded until an unlocked SetTable; the save and export commands check these.
    FLists.reset();
    FDatasource.reset();
    FCount = 0;
    // With delayed notification on, the label starts at 10 (10 - 0) and the timer runs; otherwise
    // no countdown ever runs.
    if (m_settings.DelayShowNotify) {
        m_countdownLabel->setText(countdownText(10 - FCount));
        m_countdownTimer->start();
    } else {
        m_countdownLabel->hide();
        m_countdownTimer->stop();
    }
    // Applies the current lock state, false unless set earlier, to decide whether the save button
    // or the password button shows.
    setPswCookie(FPswCookie);
    restorePlacement();
    NotifierLog::info("TNVKNotifyF.FormCreate finished");
}

void TNVKNotifyF::restorePlacement()
{
    // Centred by default; a stored placement wins when it still lies on a screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Uses the same key and section that closeEvent writes.
    const std::optional<QRect> stored =
        TFormPlacement(QStringLiteral("brvposntyf"), QStringLiteral("brvpos")).read();
    if (stored) {
        // The stored size is kept even when the stored position lies off every screen; in that
        // case the centred position set above stays.
        resize(stored->size());
        if (QGuiApplication::screenAt(stored->center()))
            move(stored->topLeft());
    }
}

void TNVKNotifyF::setPswCookie(bool cookie)
{
    FPswCookie = cookie;
    m_saveButton->setVisible(cookie);
    m_passwordButton->setVisible(!cookie);
}

void TNVKNotifyF::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show loads the page; FormShow clears the flag, so showing the window again
    // leaves the page as it is.
    if (ffirstshow)
        RunAtEventBoundary([this] { FormShow(); }, this);
}

void TNVKNotifyF::FormShow()
{
    ffirstshow = false;
    raise();
    activateWindow();
    // setStartupRows must be called before the first show for the rows to appear.
    SetTable(m_startupRows);
}

void TNVKNotifyF::closeEvent(QCloseEvent* event)
{
    // Every close path saves the placement: the close button, Escape, the manager button and the
    // countdown. A failed write is only logged.
    RunAtEventBoundary(
        [this] {
            const QRect placement(pos(), size());
            if (!TFormPlacement(QStringLiteral("brvposntyf"), QStringLiteral("brvpos")).write(placement))
                NotifierLog::error("TNVKNotifyF: window placement not saved");
        },
        this);
    QWidget::closeEvent(event);
}

void TNVKNotifyF::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the window as the close button does, countdown included.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        closeReminder();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TNVKNotifyF::stopCountdown()
{
    // Only FormCreate restarts the timer, so any command ends the countdown for good.
    m_countdownTimer->stop();
    m_countdownLabel->hide();
}

void TNVKNotifyF::onCountdownTick()
{
    RunAtEventBoundary(
        [this] {
            NotifierLog::info("timer check.");
            // Worked example: the label starts at 10, tick 1 shows 9, and tick 10 makes FCount 10.
            // That passes the test, closes the window and leaves 0 on the label.
            ++FCount;
            if (FCount > 9) {
                // A password prompt still open ends as if cancelled, then the window closes.
                if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    dialog->reject();
                // The timer is stopped before close() so that no further tick reaches the hidden
                // window.
                m_countdownTimer->stop();
                close();
            }
            m_countdownLabel->setText(countdownText(10 - FCount));
        },
        this);
}

void TNVKNotifyF::SetTable(const QList<BirthdayRow>& rows)
{
    NotifierLog::info("TNVKNotifyF.SetTable");
    // While locked, the page shows only the number of missed entries, and FDatasource and FLists
    // stay as they were, so save and export still refuse.
    if (!FPswCookie) {
        NotifierLog::info("TNVKNotifyF.SetTable:not pswcookie");
        showPage(ReminderPage::lockedPage(m_missedList.size()));
        return;
    }
    FDatasource = rows;
    // FDatasource keeps the raw rows for saving; FLists splits them into the today and recent
    // lists used by the page and the phone export.
    FLists = ReminderLists::build(rows, ReminderToday::take());
    // The missed list comes from setMissedList, not from the rows, so it is copied in after the
    // build.
    FLists->fmissed_list = m_missedList;
    SetList(FLists->ftoday_list, FLists->frecent_list);
}

void TNVKNotifyF::SetList(const QList<tlistiteminfo>& todayList, const QList<tlistiteminfo>& recentList)
{
    NotifierLog::info("TNVKNotifyF.SetList");
    showPage(ReminderPage::fullPage(todayList, recentList, ReminderToday::take(), m_missedList));
    NotifierLog::info("setlist finished");
}

void TNVKNotifyF::showPage(const QByteArray& page)
{
    // The page is written to a file first. If the write or the read-back fails, the browser and
    // pageHtml() are emptied and an error box is shown.
    const QString path = ReminderPage::filePath();
    QString reason;
    if (!ReminderPage::write(path, page, &reason)) {
        NotifierLog::error("reminder page not written: %s", reason.toUtf8().constData());
        m_pageBrowser->clear();
        m_pageHtml.clear();
        Dialogs::instance().message(Dialogs::Kind::Error, ReminderPage::writeErrorText(path, reason),
                                    QString(), this);
        return;
    }
    // The browser shows the file as written, as a web browser opening it would.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_pageBrowser->clear();
        m_pageHtml.clear();
        Dialogs::instance().message(Dialogs::Kind::Error,
                                    ReminderPage::writeErrorText(path, file.errorString()), QString(), this);
        return;
    }
    // The file is read back and decoded as GBK before it is shown.
    m_pageHtml = Gbk::decode(file.readAll());
    m_pageBrowser->setHtml(m_pageHtml);
}

void TNVKNotifyF::closeReminder()
{
    stopCountdown();
    close();
}

void TNVKNotifyF::startManager()
{
    // The window closes whatever the launch returns; a failed launch is only logged.
    stopCountdown();
    RunAtEventBoundary(
        [this] {
            if (m_startManager && !m_startManager())
                NotifierLog::error("BrivdeskP could not be started");
        },
        this);
    close();
}

void TNVKNotifyF::enterPassword()
{
    RunAtEventBoundary(
        [this] {
            QString typed;
            // Cancelling leaves everything as it was, and the countdown keeps running meanwhile.
            if (!Dialogs::instance().password(QStringLiteral("请输入密码："), &typed, this))
                return;
            QList<BirthdayRow> rows;
            // An unset unlock handler counts as a failed unlock.
            if (!m_unlock || !m_unlock(typed, &rows))
                return; // the opener has reported why; the page stays locked
            // The window is unlocked before SetTable runs, because SetTable shows the locked page
            // while FPswCookie is false.
            setPswCookie(true);
            // With no due rows and no missed entries, the locked page stays on screen. FLists
            // becomes empty, so the phone export writes empty lists, while FDatasource stays
            // unset, so saving reports there is nothing to save.
            if (!rows.isEmpty() || !m_missedList.isEmpty())
                SetTable(rows);
            else
                FLists.emplace(); // unlocked with nobody due: empty lists, nothing behind the page
        },
        this);
}

QString TNVKNotifyF::askTargetFile(const QString& filter, int filterIndex, const QString& proposed,
                                   const QString& csvSuffix, const QString& otherSuffix, bool* csv)
{
    Dialogs::FileRequest request;
    request.filter = filter;
    request.filterIndex = filterIndex;
    // The proposed name begins with today's date from Clock in yyyy-MM-dd- form.
    request.fileName = Clock::today().toString(QStringLiteral("yyyy-MM-dd-")) + proposed;
    request.folder = DialogFolders::startFolder(DialogFolders::kNotifierExportFolder);
    QString path = Dialogs::instance().saveFile(request, this);
    // An empty path means the dialog was cancelled, and callers treat an empty return the same
    // way.
    if (path.isEmpty())
        return QString();
    if (!DialogFolders::rememberFolderOf(DialogFolders::kNotifierExportFolder, path))
        NotifierLog::error("TNVKNotifyF: export folder not remembered");
    // The second filter decides the format; the name only gets the matching extension.
    *csv = request.filterIndex == 2;
    const QString wanted = *csv ? csvSuffix : otherSuffix;
    // The suffix is compared without case. "list.csv" gives ".CSV", which matches, so nothing is
    // added; "list" gives "." and becomes "list.CSV".
    if (QStringLiteral(".") + QFileInfo(path).suffix().toUpper() != wanted.toUpper())
        path += wanted;
    // The overwrite question is asked only after the extension is settled, so the name checked is
    // the one that will be written. Any answer other than Yes cancels.
    if (QFileInfo::exists(path) && Dialogs::instance().ask(kOverwriteQuestion, Dialogs::Buttons::YesNo,
                                                           QString(), this) != Dialogs::Answer::Yes)
        return QString();
    return path;
}

void TNVKNotifyF::saveShownRecords()
{
    stopCountdown();
    RunAtEventBoundary([this] { saveRecordsToFile(); }, this);
}

void TNVKNotifyF::saveRecordsToFile()
{
    // This covers a locked window and an unlock with no rows: there is nothing to save.
    if (!FDatasource || FDatasource->isEmpty()) {
        InfoMessage(QStringLiteral("当前没有可以保存的生日记录。"), this);
        return;
    }
    bool csv = false;
    // Index 2, CSV, is preselected; the other choices get the .ntd extension.
    const QString path =
        askTargetFile(QStringLiteral("Brivano数据文件|*.ntd|CSV(逗号分隔)(*.csv)|*.csv|所有文件(*.*)|*.*"), 2,
                      QStringLiteral("最近生日记录"), QStringLiteral(".CSV"), QStringLiteral(".ntd"), &csv);
    if (path.isEmpty())
        return;
    QString message;
    // The writer fills message, and it is shown only when the write succeeds.
    if (WriteRecordRows(*FDatasource, path, message, csv))
        InfoMessage(message, this);
}

void TNVKNotifyF::exportPhoneNumbers()
{
    stopCountdown();
    RunAtEventBoundary([this] { writePhoneNumbersToFile(); }, this);
}

void TNVKNotifyF::writePhoneNumbersToFile()
{
    // FLists is set only by an unlocked SetTable or by an unlock with nobody due.
    if (!FPswCookie || !FLists) {
        // The numbers are details too: they wait for the password like the page does.
        InfoMessage(QStringLiteral("请先输入密码，才能导出电话号码。"), this);
        return;
    }
    bool csv = false;
    const QString path = askTargetFile(
        QStringLiteral("电话号码TXT文件(*.txt)|*.txt|电话号码CSV(逗号分隔)文件(*.csv)|*.csv"), 1,
        QStringLiteral("最近生日电话号码导出"), QStringLiteral(".CSV"), QStringLiteral(".TXT"), &csv);
    if (path.isEmpty())
        return;
    QString message;
    // Only the today and recent lists are exported, not the missed entries.
    if (WriteReminderPhoneList(phoneEntries(FLists->ftoday_list), phoneEntries(FLists->frecent_list), path,
                               csv, message))
        InfoMessage(message, this);
}
