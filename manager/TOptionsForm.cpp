/*
 * Implements the "设置" dialog: four tab pages are built, FormCreate loads them from the shared
 * TAppSettings, and OK copies them back and writes the settings. A one-second timer asks the
 * background service for its state, and the service button starts or stops it. The database path
 * field is read-only and only the browse button changes it. Its textChanged signal runs
 * applyLocationRule, which forces the fixed file name and enables compaction only while the field
 * shows the open database. On OK, the spin limit is checked, the page values are stored, the
 * database is moved when the field shows another place, and the settings are written.
 */
#include "manager/TOptionsForm.h"

#include "common/database/DbMaintenance.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/services/ServiceControl.h"
#include "common/services/ServiceLink.h"
#include "common/settings/TAppSettings.h"
#include "manager/ConnectAtBoundary.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Checked only on OK: the spin box itself goes up to 1000, so a larger value brings a message
// instead of being clamped.
constexpr int kMaxNotifyDays = 365;
constexpr int kServiceRefreshMs = 1000;
// The probe at open is given 3000 ms; the timer refresh passes 0.
constexpr int kServiceProbeAtOpenMs = 3000;
// Every database location the dialog produces ends in this name; only its folder varies.
const QString kDbFileName = QStringLiteral("Brivnote.Dat");
const QString kServiceRunning = QStringLiteral("提醒后台服务程序已经运行");
const QString kServiceStopped = QStringLiteral("提醒后台服务程序已经关闭");
const QString kStop = QStringLiteral("停止");
const QString kStart = QStringLiteral("启动");
const QString kSeemsDone = QStringLiteral("好像成功了！");

void plainMessage(const QString& text, QObject* owner)
{
    Dialogs::instance().message(Dialogs::Kind::Plain, text, QString(), owner);
}

QLabel* wrappedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// ExistingFileQuestion builds its text by wrapping the old file name in quotes, so a name "a.dat"
// gives …恢复为"a.dat"！.
QString TOptionsForm::ServiceMissingText()
{
    return QStringLiteral("开机自动提醒服务未启动！请确保此服务正常启动，否则提醒功能失效！");
}

QString TOptionsForm::TooManyDaysText()
{
    return QStringLiteral(
        "提醒天数都超过一年了，这样很好玩吗？\r是的，最大设定没有限制一年，那也不要这样嘛!");
}

QString TOptionsForm::UpdateCheckOffText()
{
    return QStringLiteral("提醒你一下，你关闭了自动更新版本功能，\r"
                          "这将导致你无法及时得到最新版本，例如某些软件缺陷（可能导致生日无法自动提醒等功能）"
                          "的修正，强烈建议打开自动更新！");
}

QString TOptionsForm::PasswordsDifferText()
{
    return QStringLiteral("似乎两次输入的密码不一样！我也不知道取哪一个好，建议还是重新输入一次吧！");
}

QString TOptionsForm::ExistingFileQuestion(const QString& oldDbFileName)
{
    return QStringLiteral(
               "警告：新指定的保存位置已经存在数据库文件，点击“是”使用该文件，或者“取消”则数据库恢复为") +
           QLatin1Char('"') + oldDbFileName + QLatin1Char('"') + QStringLiteral("！");
}

TOptionsForm::TOptionsForm(TDM1& dm, QWidget* parent, const QString& serviceFolder)
    : QDialog(parent), m_dm(dm), m_settings(dm.Settings()), m_serviceFolder(serviceFolder)
{
    setWindowTitle(QStringLiteral("设置"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(534, 426);

    m_pageTabs = new QTabWidget(this);
    m_pageTabs->setObjectName(QStringLiteral("pageTabs"));
    buildGeneralPage();
    buildDisplayPage();
    buildDataPage();
    buildUpdatePage();

    m_okButton = new QPushButton(QStringLiteral("确定"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("取消"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    ConnectAtBoundary(m_okButton, &QPushButton::clicked, this, &TOptionsForm::acceptOptions);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pageTabs);
    layout->addLayout(buttons);

    m_serviceTimer = new QTimer(this);
    m_serviceTimer->setObjectName(QStringLiteral("serviceTimer"));
    m_serviceTimer->setInterval(kServiceRefreshMs);
    ConnectAtBoundary(m_serviceTimer, &QTimer::timeout, this, &TOptionsForm::refreshServiceStatus);

    FormCreate();
    // The timer starts after FormCreate has already refreshed the status once, so the label is
    // never blank while the dialog is shown.
    m_serviceTimer->start();
}

// Centred on the screen, not over the main window.
void TOptionsForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show issued by the program recentres the dialog; a spontaneous show, such as one
    // coming from the window system, leaves the window where it is.
    if (event->spontaneous())
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen()->availableGeometry().center());
    move(frame.topLeft());
}

void TOptionsForm::buildGeneralPage()
{
    auto* page = new QWidget(m_pageTabs);
    auto* pageLayout = new QVBoxLayout(page);
    auto* group = new QGroupBox(QStringLiteral("提醒设置"), page);
    auto* groupLayout = new QVBoxLayout(group);

    auto* daysRow = new QHBoxLayout;
    m_notifyDaysSpin = new QSpinBox(group);
    m_notifyDaysSpin->setObjectName(QStringLiteral("notifyDaysSpin"));
    m_notifyDaysSpin->setRange(0, 1000);
    auto* daysLabel = new QLabel(QStringLiteral("提前提醒天数:"), group);
    daysLabel->setBuddy(m_notifyDaysSpin);
    daysRow->addWidget(daysLabel);
    daysRow->addWidget(m_notifyDaysSpin);
    daysRow->addStretch();
    groupLayout->addLayout(daysRow);
    groupLayout->addWidget(wrappedLabel(
        QStringLiteral("例如提前提醒天数为5，那么在生日前5天进行提醒，前5天每次启动计算机都会提醒。"),
        group));

    auto* serviceRow = new QHBoxLayout;
    m_serviceStatusLabel = new QLabel(group);
    m_serviceStatusLabel->setObjectName(QStringLiteral("serviceStatusLabel"));
    m_serviceButton = new QPushButton(kStart, group);
    m_serviceButton->setObjectName(QStringLiteral("serviceButton"));
    ConnectAtBoundary(m_serviceButton, &QPushButton::clicked, this, &TOptionsForm::toggleService);
    serviceRow->addWidget(m_serviceStatusLabel);
    serviceRow->addStretch();
    serviceRow->addWidget(m_serviceButton);
    groupLayout->addLayout(serviceRow);
    groupLayout->addWidget(wrappedLabel(
        QStringLiteral(
            "提醒后台服务程序是一个很小几乎不影响电脑效率的程序，必须保持开启，提醒功能才正常运作"),
        group));
    groupLayout->addStretch();
    pageLayout->addWidget(group);
    m_pageTabs->addTab(page, QStringLiteral("普通"));
}

void TOptionsForm::buildDisplayPage()
{
    auto* page = new QWidget(m_pageTabs);
    auto* pageLayout = new QVBoxLayout(page);

    auto* modeGroup = new QGroupBox(QStringLiteral("提醒模式"), page);
    auto* modeLayout = new QVBoxLayout(modeGroup);
    auto radio = [modeGroup, modeLayout](const QString& text, const char* name) {
        auto* r = new QRadioButton(text, modeGroup);
        r->setObjectName(QString::fromLatin1(name));
        modeLayout->addWidget(r);
        return r;
    };
    m_silentWhenProtectedRadio =
        radio(QStringLiteral("若启动密码保护，不提醒。"), "silentWhenProtectedRadio");
    m_detailsAfterPasswordRadio =
        radio(QStringLiteral("若启动密码保护，弹出提醒，但是只有验证密码成功方可查看详细的生日信息。"),
              "detailsAfterPasswordRadio");
    m_normalWhenProtectedRadio =
        radio(QStringLiteral("若启动密码保护，正常显示提醒内容。"), "normalWhenProtectedRadio");
    pageLayout->addWidget(modeGroup);

    auto* windowGroup = new QGroupBox(QStringLiteral("提醒窗口设定"), page);
    auto* windowLayout = new QVBoxLayout(windowGroup);
    m_delayCloseCheck = new QCheckBox(QStringLiteral("自动延时关闭提醒框"), windowGroup);
    m_delayCloseCheck->setObjectName(QStringLiteral("delayCloseCheck"));
    windowLayout->addWidget(m_delayCloseCheck);
    windowLayout->addWidget(new QLabel(QStringLiteral("   可以自动关闭提醒框，或者手动关闭"), windowGroup));
    pageLayout->addWidget(windowGroup);

    m_lockTotalCheck = new QCheckBox(QStringLiteral("总积分禁止修改"), page);
    m_lockTotalCheck->setObjectName(QStringLiteral("lockTotalCheck"));
    pageLayout->addWidget(m_lockTotalCheck);
    pageLayout->addStretch();
    m_pageTabs->addTab(page, QStringLiteral("显示"));
}

void TOptionsForm::buildDataPage()
{
    auto* page = new QWidget(m_pageTabs);
    auto* pageLayout = new QVBoxLayout(page);

    auto* safetyGroup = new QGroupBox(QStringLiteral("数据安全"), page);
    auto* safetyLayout = new QVBoxLayout(safetyGroup);
    auto* protectionRow = new QHBoxLayout;
    m_protectionCheck = new QCheckBox(QStringLiteral("启动密码保护"), safetyGroup);
    m_protectionCheck->setObjectName(QStringLiteral("protectionCheck"));
    ConnectAtBoundary(m_protectionCheck, &QCheckBox::clicked, this, &TOptionsForm::protectionClicked);
    m_passwordButton = new QPushButton(QStringLiteral("修改密码..."), safetyGroup);
    m_passwordButton->setObjectName(QStringLiteral("passwordButton"));
    ConnectAtBoundary(m_passwordButton, &QPushButton::clicked, this, &TOptionsForm::changePassword);
    protectionRow->addWidget(m_protectionCheck);
    protectionRow->addStretch();
    protectionRow->addWidget(m_passwordButton);
    safetyLayout->addLayout(protectionRow);
    safetyLayout->addWidget(
        wrappedLabel(QStringLiteral("启动密码保护，只有输入密码才可以查看到生日信息"), safetyGroup));
    pageLayout->addWidget(safetyGroup);

    auto* fileGroup = new QGroupBox(QStringLiteral("数据库文件"), page);
    auto* fileLayout = new QVBoxLayout(fileGroup);
    fileLayout->addWidget(new QLabel(QStringLiteral("数据库文件是用来保存所有生日信息的文件"), fileGroup));
    auto* fileRow = new QHBoxLayout;
    // Only the browse button changes the place: the user picks a folder, the name is fixed.
    m_databaseFileEdit = new QLineEdit(fileGroup);
    m_databaseFileEdit->setObjectName(QStringLiteral("databaseFileEdit"));
    m_databaseFileEdit->setReadOnly(true);
    connect(m_databaseFileEdit, &QLineEdit::textChanged, this,
            [this]() { RunAtEventBoundary([this]() { applyLocationRule(); }, this); });
    m_databaseBrowseButton = new QToolButton(fileGroup);
    m_databaseBrowseButton->setObjectName(QStringLiteral("databaseBrowseButton"));
    m_databaseBrowseButton->setText(QStringLiteral("..."));
    ConnectAtBoundary(m_databaseBrowseButton, &QToolButton::clicked, this,
                      &TOptionsForm::chooseDatabaseFolder);
    fileRow->addWidget(m_databaseFileEdit, 1);
    fileRow->addWidget(m_databaseBrowseButton);
    fileRow->addWidget(new QLabel(QStringLiteral("<-点击这里修改"), fileGroup));
    fileLayout->addLayout(fileRow);
    auto* compactRow = new QHBoxLayout;
    m_compactButton = new QPushButton(QStringLiteral("整理压缩"), fileGroup);
    m_compactButton->setObjectName(QStringLiteral("compactButton"));
    ConnectAtBoundary(m_compactButton, &QPushButton::clicked, this, &TOptionsForm::compactDatabase);
    compactRow->addWidget(m_compactButton, 0, Qt::AlignTop);
    compactRow->addWidget(
        wrappedLabel(QStringLiteral("  数据库用久了会有些没有用的数据，通过整理压缩可以把不用的数据清理干净，"
                                    "数据库文件占用空间会减少。"),
                     fileGroup),
        1);
    fileLayout->addLayout(compactRow);
    pageLayout->addWidget(fileGroup);
    pageLayout->addStretch();
    m_pageTabs->addTab(page, QStringLiteral("数据管理"));
}

void TOptionsForm::buildUpdatePage()
{
    auto* page = new QWidget(m_pageTabs);
    auto* pageLayout = new QVBoxLayout(page);
    m_autoUpdateCheck = new QCheckBox(QStringLiteral("自动检查新版本"), page);
    m_autoUpdateCheck->setObjectName(QStringLiteral("autoUpdateCheck"));
    pageLayout->addWidget(m_autoUpdateCheck);
    pageLayout->addStretch();
    m_pageTabs->addTab(page, QStringLiteral("升级设置"));
}

void TOptionsForm::FormCreate()
{
    m_changing = false;
    m_notifyDaysSpin->setValue(m_settings.NotifyDays);
    m_databaseFileEdit->setText(m_settings.absoluteDBFileName());
    m_delayCloseCheck->setChecked(m_settings.DelayShowNotify);
    m_autoUpdateCheck->setChecked(m_settings.auto_check_update);
    m_protectionCheck->setChecked(m_settings.haspsw);
    m_lockTotalCheck->setChecked(m_settings.m_total_count_readonly);
    // Another stored value checks none of the three.
    m_silentWhenProtectedRadio->setChecked(m_settings.NoNotifyNoPsw == 1);
    m_detailsAfterPasswordRadio->setChecked(m_settings.NoNotifyNoPsw == 0);
    m_normalWhenProtectedRadio->setChecked(m_settings.NoNotifyNoPsw == 2);
    // Only the empty-password case relabels the button here; otherwise it keeps the "修改密码..." text
    // given when it was built.
    if (m_settings.psw.isEmpty())
        m_passwordButton->setText(QStringLiteral("创建密码"));
    refreshServiceStatus();
    // The warning goes through Dialogs with an owner title instead of this widget, because the
    // dialog is not yet shown at this point.
    if (!TestService(kServiceProbeAtOpenMs))
        Dialogs::instance().message(Dialogs::Kind::Plain, ServiceMissingText(), QStringLiteral("Brivano"));
    m_pageTabs->setCurrentIndex(0);
}

// The user picks the folder; the database's file name there is always the same one.
void TOptionsForm::applyLocationRule()
{
    // setText below raises textChanged again, so without this guard the rule would keep
    // rescheduling itself.
    if (m_changing)
        return;
    m_changing = true;
    QString text = m_databaseFileEdit->text().trimmed();
    // Surrounding quotes are stripped, the folder is kept and the file name is replaced:
    // "x/old.dat" (quoted or not) becomes "x/Brivnote.Dat". An empty field stays empty.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2);
    if (!text.isEmpty())
        text = QFileInfo(text).dir().filePath(kDbFileName);
    m_databaseFileEdit->setText(text);
    // Compaction works on the open database only, not on a place chosen but not yet taken.
    m_compactButton->setEnabled(text == m_settings.absoluteDBFileName());
    m_changing = false;
}

void TOptionsForm::refreshServiceStatus()
{
    // A zero wait makes this a quick probe, cheap enough to run on every one-second tick.
    const bool running = TestService(0);
    m_serviceStatusLabel->setText(running ? kServiceRunning : kServiceStopped);
    m_serviceButton->setText(running ? kStop : kStart);
}

void TOptionsForm::toggleService()
{
    // The button text shows the last refreshed state: "停止" means running, so the call stops the
    // service; any other text starts it. The immediate refresh updates the label without waiting
    // for the timer.
    set_daemon(m_serviceButton->text() != kStop, m_serviceFolder);
    refreshServiceStatus();
}

void TOptionsForm::chooseDatabaseFolder()
{
    Dialogs::FileRequest request;
    request.title = QStringLiteral("选择数据库保存位置");
    request.defaultExt = QStringLiteral("dat");
    request.filter = QStringLiteral("*.dat|*.dat");
    // The dialog opens in the folder of the current field, and whatever name the user picks is
    // replaced by kDbFileName through the location rule.
    request.folder = QFileInfo(m_databaseFileEdit->text()).path();
    request.fileName = kDbFileName;
    const QString chosen = Dialogs::instance().openFile(request, this);
    if (!chosen.isEmpty())
        m_databaseFileEdit->setText(chosen);
}

void TOptionsForm::compactDatabase()
{
    QString error;
    // Compaction uses the stored path, not the field; the button is disabled whenever the two
    // differ.
    if (CompactDbFile(m_dm, m_settings.absoluteDBFileName(), m_settings.psw, error))
        InfoMessage(kSeemsDone, this);
    else
        plainMessage(QStringLiteral("数据库整理失败，原因：\r") + error, this);
}

void TOptionsForm::protectionClicked()
{
    // Only the step from unchecked to checked, while no password is stored, offers to create one;
    // unchecking or an existing password does nothing here.
    if (!m_protectionCheck->isChecked() || !m_settings.psw.isEmpty())
        return;
    // "否" leaves the box checked: protection without a password is allowed.
    if (Dialogs::instance().ask(QStringLiteral("似乎你还没有设定密码，要现在设定吗？"),
                                Dialogs::Buttons::YesNo, QString(), this) == Dialogs::Answer::Yes)
        changePassword();
}

void TOptionsForm::changePassword()
{
    Dialogs& dialogs = Dialogs::instance();
    const QString stored = m_settings.psw;
    QString oldPassword;
    // With no stored password, oldPassword stays empty and is passed on to ChangeDbPassword that
    // way. Cancelling any prompt ends the method with nothing changed.
    if (!stored.isEmpty()) {
        if (!dialogs.password(QStringLiteral("请输入旧密码："), &oldPassword, this))
            return;
        if (oldPassword != stored) {
            InfoMessage(QStringLiteral("旧密码似乎不对哦！"), this);
            return;
        }
    }
    QString newPassword;
    if (!dialogs.password(QStringLiteral("请输入新密码："), &newPassword, this))
        return;
    QString again;
    if (!dialogs.password(QStringLiteral("请再输入一次新密码："), &again, this))
        return;
    if (again != newPassword) {
        plainMessage(PasswordsDifferText(), this);
        return;
    }
    QString error;
    // The settings are changed only after the database accepts the new password. The write stores
    // the settings as they are now, without the values still pending on the pages.
    if (!ChangeDbPassword(m_dm, m_settings.absoluteDBFileName(), oldPassword, newPassword, error)) {
        plainMessage(QStringLiteral("修改密码失败，原因：\r") + error, this);
        return;
    }
    InfoMessage(kSeemsDone, this);
    m_settings.psw = newPassword;
    m_settings.WriteToRegistry();
    // An empty new password relabels the button to "创建密码", matching how FormCreate treats an empty
    // stored password.
    m_passwordButton->setText(newPassword.isEmpty() ? QStringLiteral("创建密码")
                                                    : QStringLiteral("修改密码..."));
}

void TOptionsForm::acceptOptions()
{
    // Example: 366 shows the message and returns, so nothing is stored and the dialog stays open;
    // 365 passes.
    if (m_notifyDaysSpin->value() > kMaxNotifyDays) {
        plainMessage(TooManyDaysText(), this);
        return;
    }
    storePageValues();
    // The auto-update warning only informs; OK still goes on.
    if (!m_autoUpdateCheck->isChecked())
        plainMessage(UpdateCheckOffText(), this);
    // The move is attempted only when the field differs from the open database. A refusal or
    // failure inside it does not stop the settings write or accept.
    if (m_databaseFileEdit->text() != m_settings.absoluteDBFileName())
        moveDatabaseWhenAsked();
    m_settings.WriteToRegistry();
    QDialog::accept();
}

void TOptionsForm::storePageValues()
{
    m_settings.NotifyDays = m_notifyDaysSpin->value();
    m_settings.DelayShowNotify = m_delayCloseCheck->isChecked();
    m_settings.auto_check_update = m_autoUpdateCheck->isChecked();
    m_settings.haspsw = m_protectionCheck->isChecked();
    // If no radio is checked, as FormCreate leaves it for a stored value other than 0, 1 or 2,
    // NoNotifyNoPsw keeps its previous value.
    if (m_silentWhenProtectedRadio->isChecked())
        m_settings.NoNotifyNoPsw = 1;
    else if (m_detailsAfterPasswordRadio->isChecked())
        m_settings.NoNotifyNoPsw = 0;
    else if (m_normalWhenProtectedRadio->isChecked())
        m_settings.NoNotifyNoPsw = 2;
    m_settings.m_total_count_readonly = m_lockTotalCheck->isChecked();
}

void TOptionsForm::moveDatabaseWhenAsked()
{
    const QString oldDbFileName = m_settings.DBFileName;
    const QString newPath = m_databaseFileEdit->text();
    // An existing file at the new place needs an explicit "是"; Cancel returns with the database
    // left where it was.
    if (QFileInfo::exists(newPath) &&
        Dialogs::instance().ask(ExistingFileQuestion(oldDbFileName), Dialogs::Buttons::YesCancel, QString(),
                                this) != Dialogs::Answer::Yes)
        return;
    QString error;
    if (RelocateDbFile(m_dm, m_settings.absoluteDBFileName(), m_settings.psw, newPath, error, false)) {
        plainMessage(QStringLiteral("成功修改数据库新位置：") +
                         QFileInfo(m_settings.absoluteDBFileName()).path() + QLatin1Char('/'),
                     this);
    } else {
        plainMessage(QStringLiteral("错误：") + error, this);
        // On failure DBFileName is put back to the name read before the attempt, so the settings
        // written next still point at it.
        m_settings.DBFileName = oldDbFileName;
    }
}
