/*
 * Tests the options dialog against real settings and a real database file. Each test writes a
 * fresh database, plain or keyed, stores known settings, opens the data module over it, and then
 * drives the form's controls by object name. Outcomes are read back in three ways: the scripted
 * dialog texts, the settings as a fresh TAppSettings reads them from the store, and the file
 * itself through DbTestSupport. A fake service on the runtime socket makes the reminder service
 * look alive, and a shell script named nvkservice records how the form started or stopped it.
 */
#include "../database/DbTestSupport.h"
#include "../service/FakeService.h"
#include "FileModesBind.h"
#include "ManagerDesk.h"
#include "QtTestMain.h"
#include "common/database/DbMaintenance.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/settings/TAppSettings.h"
#include "manager/RecordGridModel.h"
#include "manager/TMainF.h"
#include "manager/TOptionsForm.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <memory>

// Lets the answer enum travel through a QTest data column.
Q_DECLARE_METATYPE(Dialogs::Answer)

namespace {

// Proves that a file opens under a given key and holds the expected number of rows.
const QString kCount = QStringLiteral("SELECT count(*) FROM BirthDay");
// The message shown after a password change or a compaction that succeeded.
const QString kInfo = QStringLiteral("好像成功了！");

// Statements for count people named 人0, 人1 and so on, all with the same Gregorian birthday.
QStringList insertPeople(int count)
{
    QStringList statements;
    for (int i = 0; i < count; ++i)
        statements << QStringLiteral("INSERT INTO BirthDay(FName,BYear,BMonth,BDay,FGregorian) "
                                     "VALUES('人%1',1990,5,17,1)")
                          .arg(i);
    return statements;
}

// A database file of `count` people under key at path.
void writeDatabase(const QString& path, int count, const QString& key = QString())
{
    // The rows go into a plain copy first. With no key the copy is renamed into place; otherwise
    // an encrypted copy is written to path and the plain one is removed.
    const QString plain = path + QStringLiteral(".plain");
    DbTestSupport::writeTemplate(plain);
    DbTestSupport::exec(plain, insertPeople(count));
    // QFile::rename does not overwrite an existing file, so the target is removed first.
    QFile::remove(path);
    if (key.isEmpty()) {
        QFile::rename(plain, path);
        return;
    }
    DbTestSupport::encryptCopy(plain, path, key);
    QFile::remove(plain);
}

QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// What a program in `folder` named nvkservice was started with, once it wrote it down.
QString recordedArguments(const QString& folder)
{
    // The recorder moves its file into place only after writing the final newline, so a text
    // ending in a newline is complete. The file is polled up to 100 times, 50 ms apart.
    const QString path = folder + QStringLiteral("/nvkservice.args");
    for (int i = 0; i < 100 && !readFile(path).endsWith(QLatin1Char('\n')); ++i)
        QThread::msleep(50);
    return readFile(path);
}

void writeRecorder(const QString& folder)
{
    QFile f(folder + QStringLiteral("/nvkservice"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The script writes each argument followed by '|' and then a newline into a temp file, and
    // moves it to its own path plus ".args"; a start with "/stop" leaves "/stop|\n".
    f.write("#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.args.tmp\"\necho >> \"$0.args.tmp\"\nmv \"$0.args.tmp\" "
            "\"$0.args\"\n");
    f.close();
    QVERIFY(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

// The settings as another process would read them now.
std::unique_ptr<TAppSettings> storedSettings()
{
    // A fresh object read from the store, so it shows only what was written there, not what
    // m_settings holds in memory.
    auto s = std::make_unique<TAppSettings>();
    s->ReadFromRegistry();
    return s;
}

} // namespace

class OptionsFormTest : public QtTestCase
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TAppSettings> m_settings;
    std::unique_ptr<TDM1> m_dm;
    std::unique_ptr<FakeService> m_service;
    QString m_path;

    // The data module goes before the settings it was built over. The stored settings file is
    // deleted so that no value from an earlier test carries over.
    void initTestFunction() override
    {
        m_dm.reset();
        m_settings.reset();
        QFile::remove(qEnvironmentVariable("XDG_CONFIG_HOME") +
                      QStringLiteral("/brivano/HKEY_CURRENT_USER.reg"));
        m_dir = std::make_unique<QTemporaryDir>();
        m_dialogs = std::make_unique<ScriptedDialogs>();
        // A fake service listens on the socket, so the form finds the service running unless a
        // test resets it.
        m_service = std::make_unique<FakeService>(serviceSocket());
        m_path = m_dir->path() + QStringLiteral("/Brivnote.Dat");
    }

    static QString serviceSocket()
    {
        return qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/nvkservice");
    }

    // Settings stored with these values and the database at dbPath open under key.
    void openDatabase(const QString& dbPath, const QString& key = QString(), int count = 3)
    {
        // Known values are written to the store, so storedSettings() reads 5 days and the update
        // check on unless the form changed them.
        writeDatabase(dbPath, count, key);
        m_settings = std::make_unique<TAppSettings>();
        m_settings->ReadFromRegistry();
        m_settings->DBFileName = dbPath;
        m_settings->NotifyDays = 5;
        m_settings->auto_check_update = true;
        m_settings->NoNotifyNoPsw = 0;
        m_settings->psw = key;
        m_settings->WriteToRegistry();
        m_dm = std::make_unique<TDM1>(*m_settings);
        QVERIFY(m_dm->LoadDB(key, QString()));
        // Clears the record of dialogs, so each test sees only what the form showed.
        m_dialogs->clear();
    }

    std::unique_ptr<TOptionsForm> openForm()
    {
        // The third argument is the test folder; the service tests put their nvkservice recorder
        // in that same folder and read what it was started with.
        auto form = std::make_unique<TOptionsForm>(*m_dm, nullptr, m_dir->path());
        form->show();
        return form;
    }

    template <class T> static T* child(const TOptionsForm& form, const char* name)
    {
        T* c = form.findChild<T*>(QString::fromLatin1(name));
        if (!c)
            qFatal("no child %s", name);
        return c;
    }
    static void click(const TOptionsForm& form, const char* name)
    {
        QTest::mouseClick(child<QAbstractButton>(form, name), Qt::LeftButton);
    }

private slots:
    void cleanup()
    {
        // Removes the step check that the compaction test installs, so it cannot reach the next
        // test.
        SetMaintenanceStepCheck({});
        m_service.reset();
        m_dm.reset();
    }

    void loadsTheControlsFromTheSettings_data();
    void loadsTheControlsFromTheSettings();
    void okRefusesMoreThanAYearOfDays_data();
    void okRefusesMoreThanAYearOfDays();
    void okStoresThePagesAndCancelStoresNothing_data();
    void okStoresThePagesAndCancelStoresNothing();
    void okRemindsOfTheUpdateCheckAfterTheDaysCheck();
    void passwordChange_data();
    void passwordChange();
    void protectionWithoutAPasswordAsksAndNoKeepsTheBoxChecked();
    void aFileOfAnotherNameIsMovedToTheFixedName();
    void anExistingFileAtTheChosenPlace_data();
    void anExistingFileAtTheChosenPlace();
    void aMoveOntoAnUnwritableFolderIsReportedAndUndone();
    void compaction_data();
    void compaction();
    void aServiceThatDoesNotAnswerIsReportedBeforeTheDialog();
    void theServiceButtonStopsARunningService();
    void theSettingsMenuOpensTheDialog();
};

void OptionsFormTest::loadsTheControlsFromTheSettings_data()
{
    QTest::addColumn<int>("noNotifyNoPsw");
    QTest::addColumn<QString>("checkedRadio");
    QTest::newRow("0: details after the password") << 0 << QStringLiteral("detailsAfterPasswordRadio");
    QTest::newRow("1: no reminder") << 1 << QStringLiteral("silentWhenProtectedRadio");
    QTest::newRow("2: as usual") << 2 << QStringLiteral("normalWhenProtectedRadio");
    // A value outside 0 to 2 checks none of the three radio buttons.
    QTest::newRow("7: none checked") << 7 << QString();
}

void OptionsFormTest::loadsTheControlsFromTheSettings()
{
    QFETCH(int, noNotifyNoPsw);
    QFETCH(QString, checkedRadio);
    openDatabase(m_path);
    // These changes are made in memory after openDatabase stored its values, so the form is loaded
    // from m_settings, not from the store.
    m_settings->NoNotifyNoPsw = noNotifyNoPsw;
    m_settings->NotifyDays = 12;
    m_settings->DelayShowNotify = true;
    m_settings->m_total_count_readonly = true;
    m_settings->haspsw = true;
    auto form = openForm();
    QVERIFY(m_dialogs->calls().isEmpty());
    QCOMPARE(form->windowTitle(), QStringLiteral("设置"));
    QCOMPARE(form->size(), QSize(534, 426));
    // Centred on the screen even over a main window that sits in a corner.
    QWidget corner;
    corner.setGeometry(0, 0, 200, 150);
    corner.show();
    TOptionsForm owned(*m_dm, &corner, m_dir->path());
    owned.show();
    // The frame is centred on the screen's available area, not on the small owner window at the
    // corner.
    QCOMPARE(owned.frameGeometry().center(), owned.screen()->availableGeometry().center());
    QCOMPARE(child<QSpinBox>(*form, "notifyDaysSpin")->value(), 12);
    // The spin box reaches 1000, although OK accepts at most 365.
    QCOMPARE(child<QSpinBox>(*form, "notifyDaysSpin")->maximum(), 1000);
    QVERIFY(child<QCheckBox>(*form, "delayCloseCheck")->isChecked());
    QVERIFY(child<QCheckBox>(*form, "lockTotalCheck")->isChecked());
    QVERIFY(child<QCheckBox>(*form, "protectionCheck")->isChecked());
    QVERIFY(child<QCheckBox>(*form, "autoUpdateCheck")->isChecked());
    QStringList checked;
    for (QRadioButton* r : form->findChildren<QRadioButton*>()) {
        if (r->isChecked())
            checked << r->objectName();
    }
    QCOMPARE(checked, checkedRadio.isEmpty() ? QStringList() : QStringList{checkedRadio});
    QCOMPARE(child<QLineEdit>(*form, "databaseFileEdit")->text(), m_path);
    QVERIFY(child<QLineEdit>(*form, "databaseFileEdit")->isReadOnly());
    QVERIFY(child<QPushButton>(*form, "compactButton")->isEnabled());
    QCOMPARE(child<QPushButton>(*form, "passwordButton")->text(), QStringLiteral("创建密码"));
    // The fake service is up, so the status reads as running and the button offers to stop it.
    QCOMPARE(child<QLabel>(*form, "serviceStatusLabel")->text(), QStringLiteral("提醒后台服务程序已经运行"));
    QCOMPARE(child<QPushButton>(*form, "serviceButton")->text(), QStringLiteral("停止"));
    QTimer* timer = child<QTimer>(*form, "serviceTimer");
    // The service status is polled once a second while the form is open.
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 1000);
}

void OptionsFormTest::okRefusesMoreThanAYearOfDays_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("0") << 0 << true;
    QTest::newRow("365") << 365 << true;
    // 365 is the largest value accepted and 366 the smallest one refused.
    QTest::newRow("366") << 366 << false;
    QTest::newRow("1000") << 1000 << false;
}

void OptionsFormTest::okRefusesMoreThanAYearOfDays()
{
    QFETCH(int, days);
    QFETCH(bool, accepted);
    openDatabase(m_path);
    auto form = openForm();
    child<QSpinBox>(*form, "notifyDaysSpin")->setValue(days);
    click(*form, "okButton");
    // A refused OK leaves the dialog open with the days message, and both the store and the
    // in-memory settings keep the 5 days from openDatabase.
    QCOMPARE(form->result() == QDialog::Accepted, accepted);
    QCOMPARE(form->isVisible(), !accepted);
    QCOMPARE(m_dialogs->texts(), accepted ? QStringList() : QStringList{TOptionsForm::TooManyDaysText()});
    QCOMPARE(
        TOptionsForm::TooManyDaysText(),
        QStringLiteral("提醒天数都超过一年了，这样很好玩吗？\r是的，最大设定没有限制一年，那也不要这样嘛!"));
    QCOMPARE(storedSettings()->NotifyDays, accepted ? days : 5);
    QCOMPARE(m_settings->NotifyDays, accepted ? days : 5);
}

void OptionsFormTest::okStoresThePagesAndCancelStoresNothing_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("确定") << true;
    QTest::newRow("取消") << false;
}

void OptionsFormTest::okStoresThePagesAndCancelStoresNothing()
{
    QFETCH(bool, ok);
    openDatabase(m_path);
    auto form = openForm();
    child<QSpinBox>(*form, "notifyDaysSpin")->setValue(9);
    click(*form, "normalWhenProtectedRadio");
    click(*form, "delayCloseCheck");
    click(*form, "lockTotalCheck");
    // Checking protection without a password asks whether to set one; this No keeps the box
    // checked with no password.
    m_dialogs->answer(Dialogs::Answer::No); // protection on, no password for now
    click(*form, "protectionCheck");
    click(*form, ok ? "okButton" : "cancelButton");
    QCOMPARE(form->result(), ok ? QDialog::Accepted : QDialog::Rejected);
    const auto saved = storedSettings();
    // The settings the form edited and a fresh read from the store must agree: every change is
    // kept on OK and none on Cancel.
    for (TAppSettings* s : {m_settings.get(), saved.get()}) {
        QCOMPARE(s->NotifyDays, ok ? 9 : 5);
        // normalWhenProtectedRadio stands for the value 2, as in the loading table.
        QCOMPARE(s->NoNotifyNoPsw, ok ? 2 : 0);
        QCOMPARE(s->DelayShowNotify, ok);
        QCOMPARE(s->m_total_count_readonly, ok);
        QCOMPARE(s->haspsw, ok);
        QCOMPARE(s->psw, QString());
        QCOMPARE(s->auto_check_update, true);
        QCOMPARE(s->DBFileName, m_path);
    }
}

// The days are checked first; the update reminder comes on every OK while the box is clear.
void OptionsFormTest::okRemindsOfTheUpdateCheckAfterTheDaysCheck()
{
    openDatabase(m_path);
    auto form = openForm();
    // Clears the update box, which openDatabase had stored as on.
    click(*form, "autoUpdateCheck");
    child<QSpinBox>(*form, "notifyDaysSpin")->setValue(400);
    click(*form, "okButton");
    // The first OK shows only the days message; the update reminder waits until the days pass.
    QCOMPARE(m_dialogs->texts(), QStringList{TOptionsForm::TooManyDaysText()});
    QVERIFY(storedSettings()->auto_check_update);
    child<QSpinBox>(*form, "notifyDaysSpin")->setValue(30);
    click(*form, "okButton");
    QCOMPARE(form->result(), QDialog::Accepted);
    QCOMPARE(
        m_dialogs->texts().last(),
        QStringLiteral("提醒你一下，你关闭了自动更新版本功能，\r"
                       "这将导致你无法及时得到最新版本，例如某些软件缺陷（可能导致生日无法自动提醒等功能）"
                       "的修正，强烈建议打开自动更新！"));
    QCOMPARE(m_dialogs->calls().last().kind, Dialogs::Kind::Plain);
    // The cleared update box is stored together with the 30 days once OK succeeds.
    QVERIFY(!storedSettings()->auto_check_update);
    QCOMPARE(storedSettings()->NotifyDays, 30);
}

void OptionsFormTest::passwordChange_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("typed"); // a null entry cancels the prompt
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("keyAfter");
    const QString oldPrompt = QStringLiteral("请输入旧密码：");
    const QString newPrompt = QStringLiteral("请输入新密码：");
    const QString againPrompt = QStringLiteral("请再输入一次新密码：");
    const QString old = QStringLiteral("旧的");
    // With no stored password no old one is asked; the new one is typed twice.
    QTest::newRow("creating one asks no old password")
        << QString() << QStringList{QStringLiteral("新的"), QStringLiteral("新的")}
        << QStringList{newPrompt, againPrompt, kInfo} << QStringLiteral("新的");
    QTest::newRow("changing it") << old << QStringList{old, QStringLiteral("n2"), QStringLiteral("n2")}
                                 << QStringList{oldPrompt, newPrompt, againPrompt, kInfo}
                                 << QStringLiteral("n2");
    // An empty new password turns the file back into plain SQLite, so no key is needed afterwards.
    QTest::newRow("an empty new one leaves a plain file")
        << old << QStringList{old, QStringLiteral(""), QStringLiteral("")}
        << QStringList{oldPrompt, newPrompt, againPrompt, kInfo} << QString();
    // A wrong old password stops before the new prompts, so only one typed entry is used.
    QTest::newRow("a wrong old one") << old << QStringList{QStringLiteral("旧")}
                                     << QStringList{oldPrompt, QStringLiteral("旧密码似乎不对哦！")} << old;
    QTest::newRow("entries that differ")
        << old << QStringList{old, QStringLiteral("a"), QStringLiteral("b")}
        << QStringList{oldPrompt, newPrompt, againPrompt, TOptionsForm::PasswordsDifferText()} << old;
    // Cancelling the first prompt ends the change with no further text.
    QTest::newRow("cancelled at the old one")
        << old << QStringList{QString()} << QStringList{oldPrompt} << old;
    QTest::newRow("cancelled at the second entry") << old << QStringList{old, QStringLiteral("x"), QString()}
                                                   << QStringList{oldPrompt, newPrompt, againPrompt} << old;
}

// The change acts at once and stays done after Cancel; a change that did not happen
// re-keys nothing and keeps the stored password.
void OptionsFormTest::passwordChange()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, texts);
    QFETCH(QString, keyAfter);
    openDatabase(m_path, stored);
    // The bytes from before the change, to show that a change that did not happen leaves the file
    // as it was.
    const QByteArray before = DbTestSupport::readAll(m_path);
    auto form = openForm();
    // Changed only to show that Cancel drops it, while a password change that happened persists.
    child<QSpinBox>(*form, "notifyDaysSpin")->setValue(40); // dropped by Cancel
    for (const QString& t : typed)
        m_dialogs->typePassword(t);
    click(*form, "passwordButton");
    // The change has already stored the new key and re-keyed the file, so this Cancel drops only
    // the 40 days.
    click(*form, "cancelButton");
    QCOMPARE(m_dialogs->texts(), texts);
    // The file opens with keyAfter and still holds the 3 rows.
    QCOMPARE(DbTestSupport::scalar(m_path, kCount, keyAfter), QStringLiteral("3"));
    // A plain SQLite file begins with the text "SQLite format 3"; a keyed file does not.
    QCOMPARE(DbTestSupport::readAll(m_path).startsWith("SQLite format 3"), keyAfter.isEmpty());
    if (keyAfter == stored)
        QCOMPARE(DbTestSupport::readAll(m_path), before);
    else if (!keyAfter.isEmpty())
        QCOMPARE(DbTestSupport::scalar(m_path, kCount, stored), QString()); // the old key fails
    const auto saved = storedSettings();
    QCOMPARE(saved->psw, keyAfter);
    QCOMPARE(saved->NotifyDays, 5);
    // The data module's record query is open again over the re-keyed file, with all 3 records.
    QVERIFY(m_dm->RecordQuery.Active());
    QCOMPARE(m_dm->RecordQuery.RecordCount(), 3);
}

void OptionsFormTest::protectionWithoutAPasswordAsksAndNoKeepsTheBoxChecked()
{
    openDatabase(m_path);
    auto form = openForm();
    m_dialogs->answer(Dialogs::Answer::No);
    click(*form, "protectionCheck");
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("似乎你还没有设定密码，要现在设定吗？")});
    // The No leaves protection checked with no password set.
    QVERIFY(child<QCheckBox>(*form, "protectionCheck")->isChecked());
    // Yes runs the password change.
    click(*form, "protectionCheck"); // off: nothing asked
    m_dialogs->answer(Dialogs::Answer::Yes);
    m_dialogs->typePassword(QStringLiteral("pw"));
    m_dialogs->typePassword(QStringLiteral("pw"));
    click(*form, "protectionCheck");
    // mid(1) skips the first question, already checked above; this time Yes leads into the two
    // new-password prompts and the success message.
    QCOMPARE(m_dialogs->texts().mid(1),
             (QStringList{QStringLiteral("似乎你还没有设定密码，要现在设定吗？"),
                          QStringLiteral("请输入新密码："), QStringLiteral("请再输入一次新密码："), kInfo}));
    QCOMPARE(DbTestSupport::scalar(m_path, kCount, QStringLiteral("pw")), QStringLiteral("3"));
    // With a password now set, the button reads as changing the password rather than creating one.
    QCOMPARE(child<QPushButton>(*form, "passwordButton")->text(), QStringLiteral("修改密码..."));
    // Having a password now, checking the box again asks nothing.
    click(*form, "protectionCheck");
    click(*form, "protectionCheck");
    // Still five texts: unchecking and checking the box again asked nothing.
    QCOMPARE(m_dialogs->texts().size(), 5);
    click(*form, "okButton");
    QVERIFY(storedSettings()->haspsw);
}

void OptionsFormTest::aFileOfAnotherNameIsMovedToTheFixedName()
{
    // The database lies under another name in the same folder. The form shows the fixed name
    // Brivnote.Dat in that folder and disables compacting until the file is there.
    const QString other = m_dir->path() + QStringLiteral("/Other.dat");
    openDatabase(other, QStringLiteral("k"));
    auto form = openForm();
    QCOMPARE(child<QLineEdit>(*form, "databaseFileEdit")->text(), m_path);
    QVERIFY(!child<QPushButton>(*form, "compactButton")->isEnabled());
    click(*form, "okButton");
    QCOMPARE(form->result(), QDialog::Accepted);
    // OK moves the keyed file to the fixed name and reports the folder; the old file is gone and
    // the data module uses the new path with the same key.
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("成功修改数据库新位置：") + m_dir->path() + QLatin1Char('/')});
    QCOMPARE(storedSettings()->DBFileName, m_path);
    QVERIFY(!QFile::exists(other));
    QCOMPARE(DbTestSupport::scalar(m_path, kCount, QStringLiteral("k")), QStringLiteral("3"));
    QCOMPARE(m_dm->TotalADOConnection.FileName(), m_path);
}

void OptionsFormTest::anExistingFileAtTheChosenPlace_data()
{
    QTest::addColumn<Dialogs::Answer>("answer");
    QTest::newRow("是 takes that file") << Dialogs::Answer::Yes;
    QTest::newRow("取消 keeps the old place") << Dialogs::Answer::Cancel;
}

void OptionsFormTest::anExistingFileAtTheChosenPlace()
{
    QFETCH(Dialogs::Answer, answer);
    openDatabase(m_path);
    const QString otherFolder = m_dir->path() + QStringLiteral("/other");
    QDir().mkpath(otherFolder);
    const QString existing = otherFolder + QStringLiteral("/Brivnote.Dat");
    writeDatabase(existing, 7);
    const QByteArray oldBytes = DbTestSupport::readAll(m_path);
    auto form = openForm();
    // Only the folder of the chosen name matters; that folder already holds a Brivnote.Dat with 7
    // people.
    m_dialogs->chooseFile(otherFolder + QStringLiteral("/whatever.dat"));
    click(*form, "databaseBrowseButton");
    // The first recorded call is the file request, whose title, filter and default extension are
    // checked.
    const Dialogs::FileRequest request = m_dialogs->calls().first().file;
    QCOMPARE(request.title, QStringLiteral("选择数据库保存位置"));
    QCOMPARE(request.filter, QStringLiteral("*.dat|*.dat"));
    QCOMPARE(request.defaultExt, QStringLiteral("dat"));
    QCOMPARE(child<QLineEdit>(*form, "databaseFileEdit")->text(), existing);
    // The edit shows the existing file at the fixed name, and compacting stays off while the place
    // differs from the open file.
    QVERIFY(!child<QPushButton>(*form, "compactButton")->isEnabled());
    child<QSpinBox>(*form, "notifyDaysSpin")->setValue(8);
    m_dialogs->answer(answer);
    click(*form, "okButton");
    const bool taken = answer == Dialogs::Answer::Yes;
    const QString question = QStringLiteral("警告：新指定的保存位置已经存在数据库文件，点击“是”使用该文件，"
                                            "或者“取消”则数据库恢复为\"") +
                             m_path + QStringLiteral("\"！");
    // Entry 0 is dropped by mid(1) on both sides, so only the question and, for Yes, the report
    // are compared.
    QStringList expected{QString(), question};
    if (taken)
        expected << QStringLiteral("成功修改数据库新位置：") + otherFolder + QLatin1Char('/');
    QCOMPARE(m_dialogs->texts().mid(1), expected.mid(1));
    QCOMPARE(form->result(), QDialog::Accepted);
    QCOMPARE(storedSettings()->DBFileName, taken ? existing : m_path);
    // The days are stored either way; the answer only decides the place.
    QCOMPARE(storedSettings()->NotifyDays, 8);
    // Yes opens the 7-person file and Cancel keeps the 3-person one; the old file is left
    // unchanged in both cases.
    QCOMPARE(m_dm->RecordQuery.RecordCount(), taken ? 7 : 3);
    QCOMPARE(DbTestSupport::readAll(m_path), oldBytes); // kept either way
}

void OptionsFormTest::aMoveOntoAnUnwritableFolderIsReportedAndUndone()
{
    openDatabase(m_path);
    const QByteArray oldBytes = DbTestSupport::readAll(m_path);
    const QString locked = m_dir->path() + QStringLiteral("/locked");
    QDir().mkpath(locked);
    auto form = openForm();
    m_dialogs->chooseFile(locked + QStringLiteral("/Brivnote.Dat"));
    click(*form, "databaseBrowseButton");
    {
        const FileModesBind asAnOrdinaryUser;
        QVERIFY(asAnOrdinaryUser.active());
        // The folder loses its write bit only for the OK click and gets it back within the block,
        // so the temporary folder can still be removed.
        QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        click(*form, "okButton");
        QFile::setPermissions(locked,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Two texts: the file request and an error whose text goes on past its prefix.
    QCOMPARE(m_dialogs->texts().size(), 2);
    QVERIFY2(m_dialogs->texts().last().startsWith(QStringLiteral("错误：")) &&
                 m_dialogs->texts().last().size() > QStringLiteral("错误：").size(),
             qPrintable(m_dialogs->texts().last()));
    // Both the in-memory path and the stored path stay at the old place, no file is left in the
    // locked folder, and the old file and its records are untouched.
    QCOMPARE(m_settings->DBFileName, m_path);
    QCOMPARE(storedSettings()->DBFileName, m_path);
    QVERIFY(!QFile::exists(locked + QStringLiteral("/Brivnote.Dat")));
    QCOMPARE(DbTestSupport::readAll(m_path), oldBytes);
    QCOMPARE(m_dm->RecordQuery.RecordCount(), 3);
}

void OptionsFormTest::compaction_data()
{
    QTest::addColumn<QString>("failingStep");
    QTest::newRow("done") << QString();
    // The step check fails the step named "export"; an empty name fails none.
    QTest::newRow("the copy fails") << QStringLiteral("export");
}

void OptionsFormTest::compaction()
{
    QFETCH(QString, failingStep);
    // 50 people under key k; deleting every row with IID above 2 leaves 2 rows and some unused
    // space for compacting to reclaim.
    openDatabase(m_path, QStringLiteral("k"), 50);
    DbTestSupport::exec(m_path, {QStringLiteral("DELETE FROM BirthDay WHERE IID > 2")}, QStringLiteral("k"));
    const QByteArray before = DbTestSupport::readAll(m_path);
    // Every maintenance step passes except the one named failingStep.
    SetMaintenanceStepCheck([failingStep](const QString& step) { return step != failingStep; });
    auto form = openForm();
    click(*form, "compactButton");
    click(*form, "cancelButton");
    // Exactly one message either way: an information box on success, or a plain box naming the
    // failed step.
    QCOMPARE(m_dialogs->calls().size(), 1);
    if (failingStep.isEmpty()) {
        QCOMPARE(m_dialogs->calls().first().kind, Dialogs::Kind::Information);
        QCOMPARE(m_dialogs->texts().first(), kInfo);
        // A successful compaction rewrites the file; a failed one leaves its bytes as they were.
        QVERIFY(DbTestSupport::readAll(m_path) != before);
    } else {
        QCOMPARE(m_dialogs->calls().first().kind, Dialogs::Kind::Plain);
        QVERIFY2(m_dialogs->texts().first().startsWith(QStringLiteral("数据库整理失败，原因：\rexport")),
                 qPrintable(m_dialogs->texts().first()));
        QCOMPARE(DbTestSupport::readAll(m_path), before);
    }
    // Either way the file still opens with k and holds 2 rows, and the data module's query shows
    // the same 2.
    QCOMPARE(DbTestSupport::scalar(m_path, kCount, QStringLiteral("k")), QStringLiteral("2"));
    QCOMPARE(m_dm->RecordQuery.RecordCount(), 2);
}

void OptionsFormTest::aServiceThatDoesNotAnswerIsReportedBeforeTheDialog()
{
    openDatabase(m_path);
    // No service listens on the socket, so opening the form warns before the dialog is used.
    m_service.reset();
    writeRecorder(m_dir->path());
    auto form = openForm();
    QCOMPARE(m_dialogs->texts(), QStringList{TOptionsForm::ServiceMissingText()});
    QCOMPARE(TOptionsForm::ServiceMissingText(),
             QStringLiteral("开机自动提醒服务未启动！请确保此服务正常启动，否则提醒功能失效！"));
    QCOMPARE(m_dialogs->calls().first().caption, QStringLiteral("Brivano"));
    QCOMPARE(child<QLabel>(*form, "serviceStatusLabel")->text(), QStringLiteral("提醒后台服务程序已经关闭"));
    QCOMPARE(child<QPushButton>(*form, "serviceButton")->text(), QStringLiteral("启动"));
    click(*form, "serviceButton");
    // The start button runs the recorder with the single argument "/regstart".
    QCOMPARE(recordedArguments(m_dir->path()), QStringLiteral("/regstart|\n"));
    // The next tick of the status timer finds the service running.
    m_service = std::make_unique<FakeService>(serviceSocket());
    // Firing the timer's timeout by hand runs one status check without waiting a second.
    QVERIFY(QMetaObject::invokeMethod(child<QTimer>(*form, "serviceTimer"), "timeout"));
    QCOMPARE(child<QLabel>(*form, "serviceStatusLabel")->text(), QStringLiteral("提醒后台服务程序已经运行"));
    QCOMPARE(child<QPushButton>(*form, "serviceButton")->text(), QStringLiteral("停止"));
}

void OptionsFormTest::theServiceButtonStopsARunningService()
{
    openDatabase(m_path);
    writeRecorder(m_dir->path());
    auto form = openForm();
    QVERIFY(m_dialogs->calls().isEmpty());
    click(*form, "serviceButton");
    // The stop button runs the recorder with "/stop"; the next status check then finds no service
    // once the fake one is gone.
    QCOMPARE(recordedArguments(m_dir->path()), QStringLiteral("/stop|\n"));
    m_service.reset();
    QVERIFY(QMetaObject::invokeMethod(child<QTimer>(*form, "serviceTimer"), "timeout"));
    QCOMPARE(child<QLabel>(*form, "serviceStatusLabel")->text(), QStringLiteral("提醒后台服务程序已经关闭"));
    QCOMPARE(child<QPushButton>(*form, "serviceButton")->text(), QStringLiteral("启动"));
    QVERIFY(m_dialogs->calls().isEmpty()); // only the opening warns
}

void OptionsFormTest::theSettingsMenuOpensTheDialog()
{
    m_dialogs.reset(); // the desk brings its own
    ManagerDesk desk({Person(QStringLiteral("甲")), Person(QStringLiteral("乙"))});
    QVERIFY(desk.open());
    // The options action is found by object name and must sit in the settings menu, which comes
    // right after the view menu and right before help.
    auto* action = desk.window->findChild<QAction*>(QStringLiteral("actionShowOptions"));
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("选项..."));
    QStringList titles;
    QMenu* settingsMenu = nullptr;
    for (QAction* a : desk.window->menuBar()->actions()) {
        titles << a->text();
        if (a->text() == QStringLiteral("设置"))
            settingsMenu = a->menu();
    }
    QVERIFY(settingsMenu);
    QVERIFY(settingsMenu->actions().contains(action));
    QCOMPARE(titles.indexOf(QStringLiteral("设置")), titles.indexOf(QStringLiteral("查看")) + 1);
    QCOMPARE(titles.indexOf(QStringLiteral("帮助")), titles.indexOf(QStringLiteral("设置")) + 1);

    bool shown = false;
    // The dialog is modal, so trigger() returns only once it closes. This queued lambda runs
    // inside the dialog's loop, sets 11 days and presses OK.
    QTimer::singleShot(0, desk.window.get(), [&shown] {
        auto* form = qobject_cast<TOptionsForm*>(QApplication::activeModalWidget());
        if (!form)
            return;
        shown = true;
        child<QSpinBox>(*form, "notifyDaysSpin")->setValue(11);
        click(*form, "okButton");
    });
    action->trigger();
    // shown stays false if no options form was the active modal widget when the lambda ran.
    QVERIFY(shown);
    QCOMPARE(desk.settings.NotifyDays, 11);
    QCOMPARE(storedSettings()->NotifyDays, 11);
    // The grid still holds both rows after the dialog has closed.
    QCOMPARE(desk.window->gridModel()->rowCount(), 2);
    // The test window runs with the update check off, so OK reminds of it and says nothing else.
    QCOMPARE(desk.dialogs.texts(), QStringList{TOptionsForm::UpdateCheckOffText()});
}

BRIVANO_QTEST_MAIN(OptionsFormTest)
#include "OptionsFormTest.moc"
