#include "ManagerTestDb.h"
#include "QtTestMain.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/settings/TAppSettings.h"
#include "manager/RecordColumns.h"
#include "manager/RecordGridModel.h"
#include "manager/TMainF.h"
#include "manager/TNewBthDayF.h"
#include "manager/controls/TVekDatePicker.h"
#include "platform/Clock.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <memory>

Q_DECLARE_METATYPE(Dialogs::Answer)

namespace {

// One database, data module and shown main window per test, with scripted dialogs.
struct Desk
{
    explicit Desk(const QList<PersonRow>& rows)
    {
        settings.DBFileName = dir.path() + QStringLiteral("/Brivnote.Dat");
        WriteTemplateDatabase(settings.DBFileName);
        {
            TADOConnection c;
            c.Open(settings.DBFileName, QString());
            for (const PersonRow& r : rows)
                AddRow(c, r);
        }
        dm = std::make_unique<TDM1>(settings);
        opened = dm->LoadDB(QString(), QString());
        window = std::make_unique<TMainF>(*dm);
        window->show();
        window->activateWindow();
        shown = QTest::qWaitForWindowActive(window.get());
    }
    ~Desk()
    {
        window.reset();
        dm.reset();
    }
    TADOQuery& query() { return dm->RecordQuery; }
    // BYear/BMonth/BDay/FGregorian of the row named `name`, straight from the file.
    QString storedBirth(const QString& name)
    {
        TADOConnection c;
        c.Open(settings.DBFileName, QString());
        return c
            .ScalarQuery(QStringLiteral("select BYear||'/'||BMonth||'/'||BDay||'/'||FGregorian from BirthDay "
                                        "where FName=?"),
                         {{QString(), name}})
            .toString();
    }
    QString storedPhone(const QString& name)
    {
        TADOConnection c;
        c.Open(settings.DBFileName, QString());
        return c
            .ScalarQuery(QStringLiteral("select TelNum1 from BirthDay where FName=?"), {{QString(), name}})
            .toString();
    }
    void selectNamed(const QString& name)
    {
        for (int r = 0; r < window->gridModel()->rowCount(); ++r) {
            if (window->gridModel()->cellText(r, ColName) == name) {
                window->DBGrid1->selectRow(r);
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no row named ") + name));
    }
    // A click on the row, as the mouse gives it: the view selects the clicked row after
    // the current row has changed (and any question about leaving was answered).
    void clickRowNamed(const QString& name)
    {
        QTableView* grid = window->DBGrid1;
        for (int r = 0; r < window->gridModel()->rowCount(); ++r) {
            if (window->gridModel()->cellText(r, ColName) == name) {
                const QRect cell = grid->visualRect(window->gridModel()->index(r, ColName));
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
                QCoreApplication::processEvents();
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no row named ") + name));
    }
    QStringList selectedGridNames()
    {
        QStringList names;
        for (const QModelIndex& i : window->DBGrid1->selectionModel()->selectedRows())
            names << window->gridModel()->cellText(i.row(), ColName);
        return names;
    }
    QString currentGridName()
    {
        return window->gridModel()->cellText(window->DBGrid1->currentIndex().row(), ColName);
    }
    // Types into the panel's picker with the keyboard, the way a user does.
    bool typeIntoPicker(const QString& keys)
    {
        TVekDatePicker* picker = window->VekDatePicker1;
        picker->setFocus(Qt::MouseFocusReason);
        if (!QTest::qWaitFor([picker] { return picker->hasFocus(); }))
            return false;
        QTest::keyClicks(picker, keys);
        return true;
    }

    ScriptedDialogs dialogs;
    QTemporaryDir dir;
    TAppSettings settings;
    std::unique_ptr<TDM1> dm;
    std::unique_ptr<TMainF> window;
    bool opened = false;
    bool shown = false;
};

// Today is 2024-03-15: 阿大 (3-18) is due, 张三 (5-17) is not. 阿大 comes first by name
// and by entry.
const QList<PersonRow> kTwo = {
    Person(QStringLiteral("阿大"), 1990, 3, 18),
    Person(QStringLiteral("张三"), 1985, 5, 17, true, QStringLiteral("13800000000")),
};

} // namespace

// Faults of the record forms found by using them as a user does: typing that outlives the
// record it was meant for, saves without a usable birthday, questions put away.
class RecordFormFaultsTest : public QtTestCase
{
    Q_OBJECT

private:
    void initTestFunction() override { Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(10, 30))); }

private slots:
    void cleanup() { Clock::setNow(QDateTime()); }

    void typedDigitsNeverReachTheNextRecord_data();
    void typedDigitsNeverReachTheNextRecord();
    void puttingTheLeaveQuestionAwayKeepsTheEdit_data();
    void puttingTheLeaveQuestionAwayKeepsTheEdit();
    void panelRefusesASaveWithoutAUsableBirthday_data();
    void panelRefusesASaveWithoutAUsableBirthday();
    void emptiedPickerIsRefusedOnEveryWayOfSaving_data();
    void emptiedPickerIsRefusedOnEveryWayOfSaving();
    void newRecordDialogRefusesALunarDayOutsideTheCalendar_data();
    void newRecordDialogRefusesALunarDayOutsideTheCalendar();
    void tabLeavesTheNoteBox();
};

// The list is rebuilt while the picker keeps the focus with a digit typed: the panel moves
// to another record, and the digit (with the first record's other fields) must not be
// committed into that one when the picker finally loses the focus.
void RecordFormFaultsTest::typedDigitsNeverReachTheNextRecord_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("最近生日 on the toolbar") << QStringLiteral("recent");
    QTest::newRow("F3 hides the search bar") << QStringLiteral("search");
}
void RecordFormFaultsTest::typedDigitsNeverReachTheNextRecord()
{
    QFETCH(QString, how);
    Desk d(kTwo);
    QVERIFY(d.opened && d.shown);
    TMainF& w = *d.window;
    if (how == QStringLiteral("search")) {
        w.SearchActionExecute();
        w.Edit1->setText(QStringLiteral("张"));
        QCOMPARE(w.gridModel()->rowCount(), 1);
    }
    d.selectNamed(QStringLiteral("张三"));
    QCOMPARE(w.Edit1a->text(), QStringLiteral("张三"));
    QVERIFY(d.typeIntoPicker(QStringLiteral("1")));
    QVERIFY(w.VekDatePicker1->isEditing());

    if (how == QStringLiteral("recent")) {
        auto* tools = w.findChild<QToolBar*>(QStringLiteral("ToolBar1"));
        QVERIFY(tools);
        QWidget* button = tools->widgetForAction(w.RecentAction);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(w.RecentAction->isChecked());
    } else {
        QTest::keyClick(w.VekDatePicker1, Qt::Key_F3);
        QVERIFY(!w.searchBarShown());
    }
    QCOMPARE(d.dialogs.texts(), QStringList());
    QCOMPARE(w.Edit1a->text(), QStringLiteral("阿大"));
    QVERIFY(w.VekDatePicker1->hasFocus()); // the rebuild did not move the focus
    QVERIFY(!w.VekDatePicker1->isEditing());

    // Leaving the picker commits nothing; an edit of another field saves the record's own
    // date.
    w.Edit2->setFocus();
    QTRY_VERIFY(w.Edit2->hasFocus());
    QCOMPARE(d.query().State(), TDataSetState::dsBrowse);
    QCOMPARE(w.VekDatePicker1->Date(), QDate(1990, 3, 18));
    QTest::keyClicks(w.Edit2, QStringLiteral("139"));
    w.SaveActionExecute();
    QCOMPARE(d.dialogs.texts(), QStringList());
    QCOMPARE(d.storedPhone(QStringLiteral("阿大")), QStringLiteral("139"));
    QCOMPARE(d.storedBirth(QStringLiteral("阿大")), QStringLiteral("1990/3/18/-1"));
    QCOMPARE(d.storedBirth(QStringLiteral("张三")), QStringLiteral("1985/5/17/-1"));
}

// Escape or the close button on "您修改了记录，保存吗?" answers neither Yes nor No: the user
// stays on the edited record, and the command that asked does nothing.
void RecordFormFaultsTest::puttingTheLeaveQuestionAwayKeepsTheEdit_data()
{
    QTest::addColumn<QString>("leaving"); // how the user tries to leave the record
    QTest::newRow("another row") << QStringLiteral("row");
    QTest::newRow("最近生日") << QStringLiteral("recent");
    QTest::newRow("搜索") << QStringLiteral("search");
}
void RecordFormFaultsTest::puttingTheLeaveQuestionAwayKeepsTheEdit()
{
    QFETCH(QString, leaving);
    Desk d(kTwo);
    QVERIFY(d.opened && d.shown);
    TMainF& w = *d.window;
    d.selectNamed(QStringLiteral("张三"));
    w.Edit2->setText(QStringLiteral("555"));
    QCOMPARE(d.query().State(), TDataSetState::dsEdit);

    d.dialogs.answer(Dialogs::Answer::Cancel);
    if (leaving == QStringLiteral("row"))
        d.clickRowNamed(QStringLiteral("阿大"));
    else if (leaving == QStringLiteral("recent"))
        w.RecentAction->trigger();
    else
        w.SearchAction->trigger();
    QCOMPARE(d.dialogs.texts(), QStringList{QStringLiteral("您修改了记录，保存吗?")});
    QCOMPARE(d.query().State(), TDataSetState::dsEdit);
    QCOMPARE(w.Edit1a->text(), QStringLiteral("张三"));
    QCOMPARE(w.Edit2->text(), QStringLiteral("555"));
    QCOMPARE(d.currentGridName(), QStringLiteral("张三"));
    QCOMPARE(d.selectedGridNames(), QStringList{QStringLiteral("张三")});
    QCOMPARE(w.gridModel()->rowCount(), 2);
    QVERIFY(!w.RecentAction->isChecked());
    QVERIFY(!w.searchBarShown());
    QCOMPARE(d.storedPhone(QStringLiteral("张三")), QStringLiteral("13800000000"));

    // The kept edit is saved as usual.
    w.SaveActionExecute();
    QCOMPARE(d.storedPhone(QStringLiteral("张三")), QStringLiteral("555"));
}

// A birthday the record cannot hold in the chosen calendar: "输入日期错误!", nothing stored,
// the panel as typed. The lunar calendar covers 1900-01-31 .. 2101-01-28.
void RecordFormFaultsTest::panelRefusesASaveWithoutAUsableBirthday_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("lunar");
    QTest::addColumn<QString>("stored"); // BYear/BMonth/BDay/FGregorian after the save
    const QString untouched = QStringLiteral("1985/5/17/-1");
    QTest::newRow("lunar, a day before the table") << QDate(1900, 1, 30) << true << untouched;
    QTest::newRow("lunar, first day of the table")
        << QDate(1900, 1, 31) << true << QStringLiteral("1900/1/1/0");
    QTest::newRow("lunar, last day of the table")
        << QDate(2101, 1, 28) << true << QStringLiteral("2100/12/29/0");
    QTest::newRow("lunar, a day after the table") << QDate(2101, 1, 29) << true << untouched;
    QTest::newRow("lunar, long before") << QDate(1850, 6, 1) << true << untouched;
    QTest::newRow("gregorian, long before") << QDate(1850, 6, 1) << false << QStringLiteral("1850/6/1/-1");
}
void RecordFormFaultsTest::panelRefusesASaveWithoutAUsableBirthday()
{
    QFETCH(QDate, date);
    QFETCH(bool, lunar);
    QFETCH(QString, stored);
    Desk d(kTwo);
    QVERIFY(d.opened && d.shown);
    TMainF& w = *d.window;
    d.selectNamed(QStringLiteral("张三"));
    w.VekDatePicker1->SetDate(date);
    (lunar ? w.RadioButton2 : w.RadioButton1)->click();
    QCOMPARE(d.query().State(), TDataSetState::dsEdit);
    w.SaveActionExecute();
    const bool refused = stored == QStringLiteral("1985/5/17/-1");
    QCOMPARE(d.dialogs.texts(), refused ? QStringList{QStringLiteral("输入日期错误!")} : QStringList());
    QCOMPARE(d.storedBirth(QStringLiteral("张三")), stored);
    QCOMPARE(d.query().State(), refused ? TDataSetState::dsEdit : TDataSetState::dsBrowse);
    QCOMPARE(w.VekDatePicker1->Date(), date);
    QCOMPARE(w.RadioButton2->isChecked(), lunar);
}

// Delete empties the picker; no way of saving may then keep the old date under an empty
// picker (or store none).
void RecordFormFaultsTest::emptiedPickerIsRefusedOnEveryWayOfSaving_data()
{
    QTest::addColumn<QString>("saving");
    QTest::newRow("保存") << QStringLiteral("save");
    QTest::newRow("Yes when leaving the row") << QStringLiteral("leave");
    QTest::newRow("Yes when closing the window") << QStringLiteral("close");
}
void RecordFormFaultsTest::emptiedPickerIsRefusedOnEveryWayOfSaving()
{
    QFETCH(QString, saving);
    Desk d(kTwo);
    QVERIFY(d.opened && d.shown);
    TMainF& w = *d.window;
    d.selectNamed(QStringLiteral("张三"));
    QVERIFY(d.typeIntoPicker(QString()));
    QTest::keyClick(w.VekDatePicker1, Qt::Key_Delete);
    QVERIFY(w.VekDatePicker1->IsNull());
    QCOMPARE(d.query().State(), TDataSetState::dsEdit);
    w.Edit2->setText(QStringLiteral("555"));

    QStringList expected;
    if (saving == QStringLiteral("save")) {
        w.SaveActionExecute();
    } else if (saving == QStringLiteral("leave")) {
        d.dialogs.answer(Dialogs::Answer::Yes);
        d.selectNamed(QStringLiteral("阿大"));
        expected << QStringLiteral("您修改了记录，保存吗?");
    } else {
        d.dialogs.answer(Dialogs::Answer::Yes);
        QVERIFY(!w.close());
        expected << QStringLiteral("您修改了记录，保存吗?");
    }
    expected << QStringLiteral("输入日期错误!");
    QCOMPARE(d.dialogs.texts(), expected);
    QCOMPARE(d.storedBirth(QStringLiteral("张三")), QStringLiteral("1985/5/17/-1"));
    QCOMPARE(d.storedPhone(QStringLiteral("张三")), QStringLiteral("13800000000"));
    QCOMPARE(d.query().State(), TDataSetState::dsEdit);
    QCOMPARE(w.Edit1a->text(), QStringLiteral("张三"));
    QCOMPARE(w.Edit2->text(), QStringLiteral("555"));
    QVERIFY(w.VekDatePicker1->IsNull());
    QCOMPARE(d.currentGridName(), QStringLiteral("张三"));
}

void RecordFormFaultsTest::newRecordDialogRefusesALunarDayOutsideTheCalendar_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("a day before the table") << QDate(1900, 1, 30) << false;
    QTest::newRow("first day of the table") << QDate(1900, 1, 31) << true;
    QTest::newRow("a day after the table") << QDate(2101, 1, 29) << false;
}
void RecordFormFaultsTest::newRecordDialogRefusesALunarDayOutsideTheCalendar()
{
    QFETCH(QDate, date);
    QFETCH(bool, accepted);
    ScriptedDialogs dialogs;
    TNewBthDayF dialog;
    dialog.Edit1a->setText(QStringLiteral("孙七"));
    dialog.VekDatePicker1->SetDate(date);
    dialog.RadioButton2->click();
    dialog.Button1Click();
    QCOMPARE(dialogs.texts(), accepted ? QStringList() : QStringList{QStringLiteral("输入日期错误!")});
    QCOMPARE(dialog.result(), int(accepted ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(dialog.VekDatePicker1->Date(), date);
    QVERIFY(dialog.RadioButton2->isChecked());
}

// Tab in either note box moves on to the next control instead of typing a tab.
void RecordFormFaultsTest::tabLeavesTheNoteBox()
{
    Desk d(kTwo);
    QVERIFY(d.opened && d.shown);
    TMainF& w = *d.window;
    d.selectNamed(QStringLiteral("张三"));
    w.Memo1->setFocus();
    QTRY_VERIFY(w.Memo1->hasFocus());
    QTest::keyClick(w.Memo1, Qt::Key_Tab);
    QVERIFY(!w.Memo1->hasFocus());
    QVERIFY(!w.Memo1->toPlainText().contains(QLatin1Char('\t')));
    QCOMPARE(d.query().State(), TDataSetState::dsBrowse);

    TNewBthDayF dialog(&w);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.Memo1->setFocus();
    QTRY_VERIFY(dialog.Memo1->hasFocus());
    QTest::keyClick(dialog.Memo1, Qt::Key_Tab);
    QVERIFY(!dialog.Memo1->hasFocus());
    QCOMPARE(dialog.Memo1->toPlainText(), QString());
}

BRIVANO_QTEST_MAIN(RecordFormFaultsTest)
#include "RecordFormFaultsTest.moc"
