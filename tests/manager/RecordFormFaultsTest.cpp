#include "ManagerControls.h"
#include "ManagerDesk.h"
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

// One manager per test, its main window shown and active.
struct Desk : ManagerDesk
{
    explicit Desk(const QList<PersonRow>& rows) : ManagerDesk(rows)
    {
        opened = open();
        window->show();
        window->activateWindow();
        shown = QTest::qWaitForWindowActive(window.get());
    }
    // BYear/BMonth/BDay/FGregorian of the row named `name`, straight from the file.
    QString storedBirth(const QString& name)
    {
        return stored(name, QStringLiteral("BYear||'/'||BMonth||'/'||BDay||'/'||FGregorian"));
    }
    QString storedPhone(const QString& name) { return stored(name, QStringLiteral("TelNum1")); }
    void selectNamed(const QString& name)
    {
        const int row = rowNamed(name);
        if (row < 0)
            QFAIL(qPrintable(QStringLiteral("no row named ") + name));
        recordGrid(*window)->selectRow(row);
    }
    // A click on the row, as the mouse gives it: the view selects the clicked row after
    // the current row has changed (and any question about leaving was answered).
    void clickRowNamed(const QString& name)
    {
        const int row = rowNamed(name);
        if (row < 0)
            QFAIL(qPrintable(QStringLiteral("no row named ") + name));
        QTableView* grid = recordGrid(*window);
        const QRect cell = grid->visualRect(window->gridModel()->index(row, ColName));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCoreApplication::processEvents();
    }
    QStringList selectedGridNames()
    {
        QStringList names;
        for (const QModelIndex& i : recordGrid(*window)->selectionModel()->selectedRows())
            names << window->gridModel()->cellText(i.row(), ColName);
        return names;
    }
    // Types into the panel's picker with the keyboard, the way a user does.
    bool typeIntoPicker(const QString& keys)
    {
        TVekDatePicker* picker = birthdayPicker(*window);
        picker->setFocus(Qt::MouseFocusReason);
        if (!QTest::qWaitFor([picker] { return picker->hasFocus(); }))
            return false;
        QTest::keyClicks(picker, keys);
        return true;
    }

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
        w.toggleSearchBar();
        keywordEdit(w)->setText(QStringLiteral("张"));
        QCOMPARE(w.gridModel()->rowCount(), 1);
    }
    d.selectNamed(QStringLiteral("张三"));
    QCOMPARE(nameEdit(w)->text(), QStringLiteral("张三"));
    QVERIFY(d.typeIntoPicker(QStringLiteral("1")));
    QVERIFY(birthdayPicker(w)->isEditing());

    if (how == QStringLiteral("recent")) {
        auto* tools = w.findChild<QToolBar*>(QStringLiteral("mainToolBar"));
        QVERIFY(tools);
        QWidget* button = tools->widgetForAction(namedAction(w, "actionShowRecent"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(namedAction(w, "actionShowRecent")->isChecked());
    } else {
        QTest::keyClick(birthdayPicker(w), Qt::Key_F3);
        QVERIFY(!w.searchBarShown());
    }
    QCOMPARE(d.dialogs.texts(), QStringList());
    QCOMPARE(nameEdit(w)->text(), QStringLiteral("阿大"));
    QVERIFY(birthdayPicker(w)->hasFocus()); // the rebuild did not move the focus
    QVERIFY(!birthdayPicker(w)->isEditing());

    // Leaving the picker commits nothing; an edit of another field saves the record's own
    // date.
    phoneEdit(w)->setFocus();
    QTRY_VERIFY(phoneEdit(w)->hasFocus());
    QCOMPARE(d.query().State(), TDataSetState::dsBrowse);
    QCOMPARE(birthdayPicker(w)->Date(), QDate(1990, 3, 18));
    QTest::keyClicks(phoneEdit(w), QStringLiteral("139"));
    w.saveRecord();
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
    phoneEdit(w)->setText(QStringLiteral("555"));
    QCOMPARE(d.query().State(), TDataSetState::dsEdit);

    d.dialogs.answer(Dialogs::Answer::Cancel);
    if (leaving == QStringLiteral("row"))
        d.clickRowNamed(QStringLiteral("阿大"));
    else if (leaving == QStringLiteral("recent"))
        namedAction(w, "actionShowRecent")->trigger();
    else
        namedAction(w, "actionToggleSearch")->trigger();
    QCOMPARE(d.dialogs.texts(), QStringList{QStringLiteral("您修改了记录，保存吗?")});
    QCOMPARE(d.query().State(), TDataSetState::dsEdit);
    QCOMPARE(nameEdit(w)->text(), QStringLiteral("张三"));
    QCOMPARE(phoneEdit(w)->text(), QStringLiteral("555"));
    QCOMPARE(d.currentName(), QStringLiteral("张三"));
    QCOMPARE(d.selectedGridNames(), QStringList{QStringLiteral("张三")});
    QCOMPARE(w.gridModel()->rowCount(), 2);
    QVERIFY(!namedAction(w, "actionShowRecent")->isChecked());
    QVERIFY(!w.searchBarShown());
    QCOMPARE(d.storedPhone(QStringLiteral("张三")), QStringLiteral("13800000000"));

    // The kept edit is saved as usual.
    w.saveRecord();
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
    birthdayPicker(w)->SetDate(date);
    (lunar ? lunarRadio(w) : gregorianRadio(w))->click();
    QCOMPARE(d.query().State(), TDataSetState::dsEdit);
    w.saveRecord();
    const bool refused = stored == QStringLiteral("1985/5/17/-1");
    QCOMPARE(d.dialogs.texts(), refused ? QStringList{QStringLiteral("输入日期错误!")} : QStringList());
    QCOMPARE(d.storedBirth(QStringLiteral("张三")), stored);
    QCOMPARE(d.query().State(), refused ? TDataSetState::dsEdit : TDataSetState::dsBrowse);
    QCOMPARE(birthdayPicker(w)->Date(), date);
    QCOMPARE(lunarRadio(w)->isChecked(), lunar);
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
    QTest::keyClick(birthdayPicker(w), Qt::Key_Delete);
    QVERIFY(birthdayPicker(w)->IsNull());
    QCOMPARE(d.query().State(), TDataSetState::dsEdit);
    phoneEdit(w)->setText(QStringLiteral("555"));

    QStringList expected;
    if (saving == QStringLiteral("save")) {
        w.saveRecord();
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
    QCOMPARE(nameEdit(w)->text(), QStringLiteral("张三"));
    QCOMPARE(phoneEdit(w)->text(), QStringLiteral("555"));
    QVERIFY(birthdayPicker(w)->IsNull());
    QCOMPARE(d.currentName(), QStringLiteral("张三"));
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
    nameEdit(dialog)->setText(QStringLiteral("孙七"));
    birthdayPicker(dialog)->SetDate(date);
    lunarRadio(dialog)->click();
    dialog.acceptRecord();
    QCOMPARE(dialogs.texts(), accepted ? QStringList() : QStringList{QStringLiteral("输入日期错误!")});
    QCOMPARE(dialog.result(), int(accepted ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(birthdayPicker(dialog)->Date(), date);
    QVERIFY(lunarRadio(dialog)->isChecked());
}

// Tab in either note box moves on to the next control instead of typing a tab.
void RecordFormFaultsTest::tabLeavesTheNoteBox()
{
    Desk d(kTwo);
    QVERIFY(d.opened && d.shown);
    TMainF& w = *d.window;
    d.selectNamed(QStringLiteral("张三"));
    noteEdit(w)->setFocus();
    QTRY_VERIFY(noteEdit(w)->hasFocus());
    QTest::keyClick(noteEdit(w), Qt::Key_Tab);
    QVERIFY(!noteEdit(w)->hasFocus());
    QVERIFY(!noteEdit(w)->toPlainText().contains(QLatin1Char('\t')));
    QCOMPARE(d.query().State(), TDataSetState::dsBrowse);

    TNewBthDayF dialog(&w);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    noteEdit(dialog)->setFocus();
    QTRY_VERIFY(noteEdit(dialog)->hasFocus());
    QTest::keyClick(noteEdit(dialog), Qt::Key_Tab);
    QVERIFY(!noteEdit(dialog)->hasFocus());
    QCOMPARE(noteEdit(dialog)->toPlainText(), QString());
}

BRIVANO_QTEST_MAIN(RecordFormFaultsTest)
#include "RecordFormFaultsTest.moc"
