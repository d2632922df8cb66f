#include "notifier/TNVKNotifyF.h"

#include "common/dialogs/Dialogs.h"
#include "common/exchange/PhoneListWriter.h"
#include "common/exchange/RecordFileWriter.h"
#include "common/settings/DialogFolders.h"
#include "common/settings/PathHelpers.h"
#include "common/settings/TAppSettings.h"
#include "notifier/NotifierLog.h"
#include "notifier/ReminderPage.h"
#include "notifier/TFormPlacement.h"
#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "platform/Launcher.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>

namespace {

constexpr int kClientWidth = 405;
constexpr int kClientHeight = 466;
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

QString countdownText(int seconds)
{
    return QStringLiteral("%1秒后关闭").arg(seconds);
}

QList<PhoneEntry> phoneEntries(const QList<tlistiteminfo>& items)
{
    QList<PhoneEntry> entries;
    entries.reserve(items.size());
    for (const tlistiteminfo& item : items)
        entries.append({item.fname, item.telnum1});
    return entries;
}

} // namespace

TNVKNotifyF::TNVKNotifyF(TAppSettings& settings, QWidget* parent) : QWidget(parent), FSettings(settings)
{
    setWindowTitle(QStringLiteral("Brivano2016-提醒"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xE8, 0xE8, 0xE8));
    setPalette(pal);
    QFont songti(QStringLiteral("宋体"));
    songti.setPixelSize(15);
    setFont(songti);
    resize(kClientWidth, kClientHeight);

    Panel1 = new QWidget(this);
    Panel1->setGeometry(9, 10, 395, 390);
    WebBrowser1 = new QTextBrowser(Panel1);
    WebBrowser1->setOpenLinks(false);
    WebBrowser1->verticalScrollBar()->setStyleSheet(kPageScrollBarStyle);
    WebBrowser1->horizontalScrollBar()->setStyleSheet(kPageScrollBarStyle);
    Panel2 = new QWidget(this);
    Panel2->setGeometry(0, kClientHeight - kBarHeight, kClientWidth, kBarHeight);
    Panel2->setMouseTracking(true);
    Panel2->installEventFilter(this);
    Label1 = new QLabel(Panel2);
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont countdownFont = songti;
    countdownFont.setPixelSize(kCountdownPixelSize); // fits the strip under the buttons
    Label1->setFont(countdownFont);
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TNVKNotifyF::Timer1Timer);

    const auto face = [this](const QString& label, QSize size, bool hover) {
        return new TFaceImage(label, size, hover, Panel2);
    };
    Image5 = face(QStringLiteral("关闭"), kFaceSize, false);
    Image2 = face(QStringLiteral("关闭"), kFaceSize, true);
    Image1 = face(QStringLiteral("保存"), kFaceSize, false);
    Image4 = face(QStringLiteral("保存"), kFaceSize, true);
    Image8 = face(QStringLiteral("输入密码"), kFaceSize, false);
    Image7 = face(QStringLiteral("输入密码"), kFaceSize, true);
    Image6 = face(QStringLiteral("管理"), kFaceSize, false);
    Image3 = face(QStringLiteral("管理"), kFaceSize, true);
    Image9 = face(QStringLiteral("导出电话号码"), kPhoneFaceSize, false);
    Image10 = face(QStringLiteral("导出电话号码"), kPhoneFaceSize, true);
    for (TFaceImage* hover : {Image2, Image4, Image7, Image3, Image10}) {
        hover->hide();
        hover->raise();
        connect(hover, &TFaceImage::mouseMoved, this, &TNVKNotifyF::Panel2MouseMove);
    }
    const QList<FacePair> pairs = {
        {Image5, Image2}, {Image1, Image4}, {Image8, Image7}, {Image6, Image3}, {Image9, Image10}};
    for (const FacePair& pair : pairs)
        connect(pair.normal, &TFaceImage::mouseMoved, pair.hover, &QWidget::show);
    connect(Image2, &TFaceImage::clicked, this, &TNVKNotifyF::Image2Click);
    connect(Image3, &TFaceImage::clicked, this, &TNVKNotifyF::Image3Click);
    connect(Image4, &TFaceImage::clicked, this, &TNVKNotifyF::Image4Click);
    connect(Image7, &TFaceImage::clicked, this, &TNVKNotifyF::Image7Click);
    connect(Image10, &TFaceImage::clicked, this, &TNVKNotifyF::Image10Click);

    FStartManager = [] { return Launcher::startDetached(ProgramFolder() + QStringLiteral("/BrivdeskP")); };
    FormCreate();
}

TNVKNotifyF::~TNVKNotifyF()
{
    NotifierLog::info("TNVKNotifyF.FormDestroy");
}

void TNVKNotifyF::FormCreate()
{
    NotifierLog::info("TNVKNotifyF.FormCreate");
    ffirstshow = true;
    FLists.reset();
    FDatasource.reset();
    FCount = 0;
    if (FSettings.DelayShowNotify) {
        Label1->setText(countdownText(10 - FCount));
        Timer1->start();
    } else {
        Label1->hide();
        Timer1->stop();
    }
    layoutButtons();
    setPswCookie(FPswCookie);
    restorePlacement();
    NotifierLog::info("TNVKNotifyF.FormCreate finished");
}

void TNVKNotifyF::restorePlacement()
{
    // Centred by default; a stored placement wins when it still lies on a screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    const std::optional<QRect> stored =
        TFormPlacement(QStringLiteral("brvposntyf"), QStringLiteral("brvpos")).read();
    if (!stored)
        return;
    resize(stored->size());
    if (QGuiApplication::screenAt(stored->center()))
        move(stored->topLeft());
}

void TNVKNotifyF::setPswCookie(bool cookie)
{
    FPswCookie = cookie;
    Image1->setVisible(cookie);
    Image8->setVisible(!cookie);
    if (cookie)
        Image7->hide();
    else
        Image4->hide();
}

void TNVKNotifyF::layoutButtons()
{
    // Right to left with 12-pixel gaps, all at the close button's height; each hover face
    // lies exactly on its normal face.
    const int top = (Panel2->height() - kFaceSize.height()) / 2;
    const int closeLeft = Panel2->width() - kFaceSize.width() - kGap;
    const int saveLeft = closeLeft - kGap - kFaceSize.width();
    const int managerLeft = saveLeft - kGap - kFaceSize.width();
    const int phoneLeft = managerLeft - kGap - kPhoneFaceSize.width();
    const QList<std::pair<FacePair, int>> places = {{{Image5, Image2}, closeLeft},
                                                    {{Image1, Image4}, saveLeft},
                                                    {{Image8, Image7}, saveLeft},
                                                    {{Image6, Image3}, managerLeft},
                                                    {{Image9, Image10}, phoneLeft}};
    for (const auto& [pair, left] : places) {
        pair.normal->move(left, top);
        pair.hover->move(left, top);
    }
    placeCountdown();
}

void TNVKNotifyF::placeCountdown()
{
    // In the strip under the buttons, starting under the leftmost one: the bar has no room
    // beside them, and at its old place the label lay behind the phone-number button.
    const int top = (Panel2->height() - kFaceSize.height()) / 2 + kFaceSize.height();
    const int left = Image9->x();
    Label1->setGeometry(left, top, qMax(Label1->sizeHint().width(), 1), Panel2->height() - top);
}

void TNVKNotifyF::resizeEvent(QResizeEvent* event)
{
    // Panel1 keeps its distance to all four sides, the button bar sits at the bottom and
    // the buttons keep theirs to its right edge.
    Panel1->setGeometry(9, 10, width() - 9 - (kClientWidth - 404), height() - 10 - (kClientHeight - 400));
    WebBrowser1->setGeometry(Panel1->rect());
    Panel2->setGeometry(0, height() - kBarHeight, width(), kBarHeight);
    layoutButtons();
    QWidget::resizeEvent(event);
}

void TNVKNotifyF::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (ffirstshow)
        FormShow();
}

void TNVKNotifyF::FormShow()
{
    ffirstshow = false;
    raise();
    activateWindow();
    SetTable(FStartupRows);
}

void TNVKNotifyF::closeEvent(QCloseEvent* event)
{
    const QRect placement(pos(), size());
    if (!TFormPlacement(QStringLiteral("brvposntyf"), QStringLiteral("brvpos")).write(placement))
        NotifierLog::error("TNVKNotifyF: window placement not saved");
    QWidget::closeEvent(event);
}

void TNVKNotifyF::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the window as the close button does, countdown included.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Image2Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TNVKNotifyF::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Panel2) {
        if (event->type() == QEvent::MouseMove)
            Panel2MouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        else if (event->type() == QEvent::Leave)
            Panel2MouseMove(QPoint(-1, -1));
    }
    return QWidget::eventFilter(watched, event);
}

QList<TNVKNotifyF::FacePair> TNVKNotifyF::visiblePairs() const
{
    return {{Image9, Image10},
            {Image5, Image2},
            {Image6, Image3},
            FPswCookie ? FacePair{Image1, Image4} : FacePair{Image8, Image7}};
}

void TNVKNotifyF::Panel2MouseMove(QPoint pos)
{
    for (const FacePair& pair : visiblePairs()) {
        const QRect r = pair.hover->geometry();
        const bool under = r.left() <= pos.x() && pos.x() < r.left() + r.width() && r.top() <= pos.y() &&
                           pos.y() <= r.top() + r.height();
        pair.hover->setVisible(under);
    }
}

void TNVKNotifyF::stopCountdown()
{
    Timer1->stop();
    Label1->hide();
}

void TNVKNotifyF::Timer1Timer()
{
    NotifierLog::info("timer check.");
    ++FCount;
    if (FCount > 9) {
        // A password prompt still open ends as if cancelled, then the window closes.
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
        Timer1->stop();
        close();
    }
    Label1->setText(countdownText(10 - FCount));
    placeCountdown();
}

void TNVKNotifyF::SetTable(const QList<BirthdayRow>& rows)
{
    NotifierLog::info("TNVKNotifyF.SetTable");
    if (!FPswCookie) {
        NotifierLog::info("TNVKNotifyF.SetTable:not pswcookie");
        showPage(ReminderPage::lockedPage());
        return;
    }
    FDatasource = rows;
    FLists = ReminderLists::build(rows, ReminderToday::take());
    SetList(FLists->ftoday_list, FLists->frecent_list);
}

void TNVKNotifyF::SetList(const QList<tlistiteminfo>& todayList, const QList<tlistiteminfo>& recentList)
{
    NotifierLog::info("TNVKNotifyF.SetList");
    showPage(ReminderPage::fullPage(todayList, recentList, ReminderToday::take()));
    NotifierLog::info("setlist finished");
}

void TNVKNotifyF::showPage(const QByteArray& page)
{
    const QString path = ReminderPage::filePath();
    QString reason;
    if (!ReminderPage::write(path, page, &reason)) {
        NotifierLog::error("reminder page not written: %s", reason.toUtf8().constData());
        WebBrowser1->clear();
        FPageHtml.clear();
        Dialogs::instance().message(Dialogs::Kind::Error, ReminderPage::writeErrorText(path, reason),
                                    QString(), this);
        return;
    }
    // The browser shows the file as written, as a web browser opening it would.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        WebBrowser1->clear();
        FPageHtml.clear();
        Dialogs::instance().message(Dialogs::Kind::Error,
                                    ReminderPage::writeErrorText(path, file.errorString()), QString(), this);
        return;
    }
    FPageHtml = Gbk::decode(file.readAll());
    WebBrowser1->setHtml(FPageHtml);
}

void TNVKNotifyF::Image2Click()
{
    stopCountdown();
    close();
}

void TNVKNotifyF::Image3Click()
{
    stopCountdown();
    if (FStartManager && !FStartManager())
        NotifierLog::error("BrivdeskP could not be started");
    close();
}

void TNVKNotifyF::Image7Click()
{
    QString typed;
    if (!Dialogs::instance().password(QStringLiteral("请输入密码："), &typed, this))
        return;
    QList<BirthdayRow> rows;
    if (!FUnlock || !FUnlock(typed, &rows))
        return; // the opener has reported why; the page stays locked
    setPswCookie(true);
    if (!rows.isEmpty())
        SetTable(rows);
    else
        FLists.emplace(); // unlocked with nobody due: empty lists, nothing behind the page
    Image1->show();
    Image8->hide();
    Image7->hide();
}

QString TNVKNotifyF::askTargetFile(const QString& filter, int filterIndex, const QString& proposed,
                                   const QString& csvSuffix, const QString& otherSuffix, bool* csv)
{
    Dialogs::FileRequest request;
    request.filter = filter;
    request.filterIndex = filterIndex;
    request.fileName = Clock::today().toString(QStringLiteral("yyyy-MM-dd-")) + proposed;
    request.folder = DialogFolders::startFolder(DialogFolders::kNotifierExportFolder);
    QString path = Dialogs::instance().saveFile(request, this);
    if (path.isEmpty())
        return QString();
    if (!DialogFolders::rememberFolderOf(DialogFolders::kNotifierExportFolder, path))
        NotifierLog::error("TNVKNotifyF: export folder not remembered");
    // The second filter decides the format; the name only gets the matching extension.
    *csv = request.filterIndex == 2;
    const QString wanted = *csv ? csvSuffix : otherSuffix;
    if (QStringLiteral(".") + QFileInfo(path).suffix().toUpper() != wanted.toUpper())
        path += wanted;
    if (QFileInfo::exists(path) && Dialogs::instance().ask(kOverwriteQuestion, Dialogs::Buttons::YesNo,
                                                           QString(), this) != Dialogs::Answer::Yes)
        return QString();
    return path;
}

void TNVKNotifyF::Image4Click()
{
    stopCountdown();
    if (!FDatasource || FDatasource->isEmpty()) {
        InfoMessage(QStringLiteral("当前没有可以保存的生日记录。"), this);
        return;
    }
    bool csv = false;
    const QString path =
        askTargetFile(QStringLiteral("Brivano数据文件|*.ntd|CSV(逗号分隔)(*.csv)|*.csv|所有文件(*.*)|*.*"), 2,
                      QStringLiteral("最近生日记录"), QStringLiteral(".CSV"), QStringLiteral(".ntd"), &csv);
    if (path.isEmpty())
        return;
    QString message;
    if (WriteRecordRows(*FDatasource, path, message, csv))
        InfoMessage(message, this);
}

void TNVKNotifyF::Image10Click()
{
    stopCountdown();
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
    if (WriteReminderPhoneList(phoneEntries(FLists->ftoday_list), phoneEntries(FLists->frecent_list), path,
                               csv, message))
        InfoMessage(message, this);
}
