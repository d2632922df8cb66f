/*
 * Drives the birthday manager's main window, its new-record dialog, batch-delete form and about
 * box through scripted user actions, and checks both the widgets and the rows actually stored in
 * the database file. Each test builds its own Manager, which seeds the rows, opens the window and
 * records every message box through a scripted dialogs object, so a test can set the next answer
 * before the action and read the asked texts afterwards. The clock is fixed to 2024-03-15 10:30
 * before every test function, so the today label, the due-birthday view and the history line of a
 * new record are predictable. Some tests also reread the settings or the database through fresh
 * objects, to prove that state outlives the window.
 */
#include "FileModesBind.h"
#include "ManagerControls.h"
#include "ManagerDesk.h"
#include "ManagerTestDb.h"
#include "QtTestMain.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/settings/LogPaths.h"
#include "common/settings/TAppSettings.h"
#include "manager/MultiSelectModel.h"
#include "manager/RecordGridModel.h"
#include "manager/TMainF.h"
#include "manager/TNewBthDayF.h"
#include "manager/TaboutForm.h"
#include "manager/Tmulti_select_form.h"
#include "manager/controls/TVekDatePicker.h"
#include "platform/Clock.h"
#include "platform/SingleInstance.h"
#include "platform/TermSignal.h"

#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <memory>
#include <unistd.h>

// Lets Dialogs::Answer be stored in a QVariant, which QTest::addColumn and QFETCH need for the
// data-driven tests below.
Q_DECLARE_METATYPE(Dialogs::Answer)

namespace {

// One manager per test; its database file read-only when asked.
struct Manager : ManagerDesk
{
    // Seeds the given rows through the base class, then opens the window; opened keeps the result
    // so each test can check it instead of failing inside the constructor.
    explicit Manager(const QList<PersonRow>& rows = {}, bool readOnly = false) : ManagerDesk(rows)
    {
        // Permissions are changed before open(), so the window starts on a file that only the
        // owner may read and any later save has to fail on write.
        if (readOnly)
            QFile::setPermissions(settings.DBFileName, QFileDevice::ReadOwner | QFileDevice::ReadUser);
        opened = open();
    }
    // Selecting a grid row is how these tests move between records, which is what sets off the
    // "save changes?" question on an edited record.
    void selectRow(int row) { recordGrid(*window)->selectRow(row); }

    bool opened = false;
};

// Screenshots for a person to look at, when BRIVANO_GRAB_DIR names a folder.
void grabIfAsked(QWidget* w, const QString& file)
{
    // Without the variable nothing is shown or written, so ordinary test runs stay headless.
    if (!qEnvironmentVariableIsSet("BRIVANO_GRAB_DIR"))
        return;
    w->show();
    // A widget that never becomes exposed is not grabbed; the function returns quietly rather than
    // failing the test.
    if (!QTest::qWaitForWindowExposed(w))
        return;
    w->grab().save(qEnvironmentVariable("BRIVANO_GRAB_DIR") + QLatin1Char('/') + file);
}

// Runs f on the modal dialog of type D as soon as it is shown.
template <typename D, typename F> void whenModal(F f)
{
    // A zero-delay timer only runs once the event loop turns again, which happens inside the modal
    // dialog's own exec loop; so whenModal must be called before the action that opens the dialog,
    // because that action blocks until the dialog closes.
    QTimer::singleShot(0, [f]() {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        // If the active modal widget is missing or of another type, only a warning is logged and f
        // is not run.
        if (!d) {
            qWarning("no modal dialog of the expected type");
            return;
        }
        f(d);
    });
}

// Three people covering the cases the tests lean on: a solar birthday with a phone number, a lunar
// birthday whose month -4 shows as a leap fourth month with points "10" and a sex text that is no
// combo item, and a row carrying an apostrophe that the keyword search must treat as plain text.
const QList<PersonRow> kThree = {
    Person(QStringLiteral("张三"), 1990, 5, 17, true, QStringLiteral("13800000000")),
    Person(QStringLiteral("李四"), 2020, -4, 1, false, QString(), QStringLiteral("10"), QString(),
           QStringLiteral("未知")),
    Person(QStringLiteral("王五"), 1985, 12, 3, true, QString(), QString(), QStringLiteral("K'9")),
};

} // namespace

class MainWindowTest : public QtTestCase
{
    Q_OBJECT

private:
    // Runs before every test function, so dates shown or stored come from 2024-03-15 10:30 instead
    // of the real time.
    void initTestFunction() override { Clock::setNow(QDateTime(QDate(2024, 3, 15), QTime(10, 30))); }

private slots:
    // Resets the fixed time with an invalid QDateTime after each test.
    void cleanup() { Clock::setNow(QDateTime()); }

    // An empty table shows the hint, a zero count and browse state, and leaves only the card box
    // enabled among the record fields.
    void emptyTableShowsTheHintAndDisablesRecordCommands()
    {
        Manager m;
        QVERIFY(m.opened);
        TMainF& w = *m.window;
        QCOMPARE(panelHintLabel(w)->text(), QStringLiteral("当前没有数据，请点击“添加”按钮添加新记录!"));
        QVERIFY(!panelHintLabel(w)->isHidden());
        QCOMPARE(countStatusLabel(w)->text(), QStringLiteral("当前记录数:0"));
        QCOMPARE(stateStatusLabel(w)->text(), QStringLiteral("浏览"));
        QCOMPARE(todayStatusLabel(w)->text(), QStringLiteral("今天是 2024年3月15日－农历2024年二月初六"));
        QVERIFY(!namedAction(w, "actionDeleteRecord")->isEnabled());
        QVERIFY(!nameEdit(w)->isEnabled());
        QVERIFY(cardEdit(w)->isEnabled());
        QVERIFY(!namedAction(w, "actionSaveRecord")->isEnabled());
        // Typing into the card box of an empty list creates nothing.
        cardEdit(w)->setText(QStringLiteral("123"));
        // The card box is enabled yet typing into it must not start an edit, since there is no
        // record to edit.
        QCOMPARE(m.query().State(), TDataSetState::dsBrowse);
        QCOMPARE(pageTabs(w)->tabText(0), QStringLiteral("普通视图"));
        QCOMPARE(pageTabs(w)->tabText(1), QStringLiteral("月历视图"));
    }

    // The second person of kThree has a lunar birthday in the leap fourth month, so the radio,
    // picker mode, picker date, grid month text and hint all have to agree on that one record.
    void panelShowsTheCurrentRecord()
    {
        Manager m(kThree);
        TMainF& w = *m.window;
        QCOMPARE(countStatusLabel(w)->text(), QStringLiteral("当前记录数:3"));
        m.selectRow(m.rowNamed(QStringLiteral("李四")));
        QCOMPARE(nameEdit(w)->text(), QStringLiteral("李四"));
        QVERIFY(lunarRadio(w)->isChecked());
        QCOMPARE(birthdayPicker(w)->ShowMode(), TShowMode::smLunar);
        QVERIFY(!birthdayPicker(w)->IsNull());
        // The picker holds the solar date of lunar 2020 leap fourth month day 1, which is
        // 2020-05-23.
        QCOMPARE(birthdayPicker(w)->Date(), QDate(2020, 5, 23)); // leap fourth month, day 1
        QCOMPARE(sexCombo(w)->currentIndex(), -1);               // "未知" is no item
        QCOMPARE(pointsEdit(w)->text(), QStringLiteral("10"));
        QCOMPARE(w.gridModel()->cellText(m.rowNamed(QStringLiteral("李四")), ColMonth),
                 QStringLiteral("闰4"));
        QCOMPARE(m.query().State(), TDataSetState::dsBrowse);
        // Changing any panel field switches the dataset from browse to edit; the state is checked
        // again after the hint and the optional screenshot.
        phoneEdit(w)->setText(QStringLiteral("139"));
        QCOMPARE(panelHintLabel(w)->text(), QStringLiteral("当前设置：每年农历闰四月初一提醒"));
        grabIfAsked(&w, QStringLiteral("mainwindow.png"));
        QCOMPARE(m.query().State(), TDataSetState::dsEdit);
    }

    // Each row types a name, answers the save question that appears when the user leaves the
    // record, and gives the name expected in the file afterwards; an empty name gets a different
    // question but Yes still stores it.
    void leavingAnEditedRowAsksToSave_data()
    {
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<Dialogs::Answer>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("storedName");
        const QString normal = QStringLiteral("您修改了记录，保存吗?");
        const QString noName = QStringLiteral("虽然您修改了记录，但是很明显你没有输入名字，保存吗?");
        QTest::newRow("yes saves") << QStringLiteral("张三丰") << Dialogs::Answer::Yes << normal
                                   << QStringLiteral("张三丰");
        QTest::newRow("no drops") << QStringLiteral("张三丰") << Dialogs::Answer::No << normal
                                  << QStringLiteral("张三");
        QTest::newRow("empty name, yes still saves")
            << QString() << Dialogs::Answer::Yes << noName << QString();
    }
    void leavingAnEditedRowAsksToSave()
    {
        QFETCH(QString, typedName);
        QFETCH(Dialogs::Answer, answer);
        QFETCH(QString, question);
        QFETCH(QString, storedName);
        Manager m(kThree);
        TMainF& w = *m.window;
        m.selectRow(m.rowNamed(QStringLiteral("张三")));
        // The IID is taken before typing, so the row can still be found in the file after its name
        // has changed or been emptied.
        const qint64 iid = m.query().FieldByName(QStringLiteral("IID")).AsLargeInt();
        nameEdit(w)->setText(typedName);
        QCOMPARE(m.query().State(), TDataSetState::dsEdit);
        QCOMPARE(stateStatusLabel(w)->text(), QStringLiteral("编辑"));
        QVERIFY(namedAction(w, "actionSaveRecord")->isEnabled());
        QCOMPARE(panelHintLabel(w)->text(), QStringLiteral("当前设置：每年阳历5月17日提醒"));
        // The answer has to be queued before the selection change, because moving to another row
        // is what asks the question.
        m.dialogs.answer(answer);
        m.selectRow(m.rowNamed(QStringLiteral("王五")));
        QCOMPARE(m.dialogs.texts(), QStringList{question});
        QCOMPARE(nameEdit(w)->text(), QStringLiteral("王五"));
        // A second, separate connection reads the file, so the check covers what was really
        // written and not what the window's dataset holds.
        TADOConnection c;
        c.Open(m.settings.DBFileName, QString());
        QCOMPARE(c.ScalarQuery(QStringLiteral("select FName from BirthDay where IID=?"), {{QString(), iid}})
                     .toString(),
                 storedName);
    }

    // Each row gives an input that the save must refuse; any space or letter inside the phone
    // number is rejected.
    void saveChecksNameAndPhone_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty name") << QString() << QStringLiteral("1") << QStringLiteral("名字不能为空!");
        QTest::newRow("space inside phone")
            << QStringLiteral("甲") << QStringLiteral("138 000") << QStringLiteral("似乎号码不对哦!");
        QTest::newRow("letter in phone")
            << QStringLiteral("甲") << QStringLiteral("138x") << QStringLiteral("似乎号码不对哦!");
    }
    void saveChecksNameAndPhone()
    {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QString, message);
        Manager m(kThree);
        TMainF& w = *m.window;
        m.selectRow(m.rowNamed(QStringLiteral("张三")));
        nameEdit(w)->setText(name);
        phoneEdit(w)->setText(phone);
        // A refused save shows one Information box, stays in edit so the typing is not lost, and
        // leaves the stored phone number unchanged.
        w.saveRecord();
        QCOMPARE(m.dialogs.texts(), QStringList{message});
        QCOMPARE(m.dialogs.calls().first().kind, Dialogs::Kind::Information);
        QCOMPARE(m.query().State(), TDataSetState::dsEdit);
        QCOMPARE(m.stored(QStringLiteral("张三"), QStringLiteral("TelNum1")), QStringLiteral("13800000000"));
    }

    // Leading and trailing spaces, a plus sign and a dash are all accepted here and stored exactly
    // as typed, unlike the inner space or letter refused above.
    void saveWritesThePanelAndLeapMonthNegative()
    {
        Manager m(kThree);
        TMainF& w = *m.window;
        m.selectRow(m.rowNamed(QStringLiteral("张三")));
        phoneEdit(w)->setText(QStringLiteral("  +86-139  "));
        lunarRadio(w)->click();
        // 2020-05-24 is lunar leap fourth month day 2, so the row must store month -4, day 2 and
        // FGregorian "0" for lunar.
        birthdayPicker(w)->SetDate(QDate(2020, 5, 24)); // leap fourth month, day 2
        QCOMPARE(panelHintLabel(w)->text(), QStringLiteral("当前设置：每年农历闰四月初二提醒"));
        // Sex index 1 is stored as its text in the EMail2 column.
        sexCombo(w)->setCurrentIndex(1);
        w.saveRecord();
        QCOMPARE(m.dialogs.texts(), QStringList());
        QCOMPARE(m.query().State(), TDataSetState::dsBrowse);
        QCOMPARE(m.stored(QStringLiteral("张三"), QStringLiteral("BMonth")), QStringLiteral("-4"));
        QCOMPARE(m.stored(QStringLiteral("张三"), QStringLiteral("BDay")), QStringLiteral("2"));
        QCOMPARE(m.stored(QStringLiteral("张三"), QStringLiteral("FGregorian")), QStringLiteral("0"));
        QCOMPARE(m.stored(QStringLiteral("张三"), QStringLiteral("EMail2")), QStringLiteral("女"));
        QCOMPARE(m.stored(QStringLiteral("张三"), QStringLiteral("TelNum1")), QStringLiteral("  +86-139  "));
        QCOMPARE(w.gridModel()->cellText(m.rowNamed(QStringLiteral("张三")), ColMonth),
                 QStringLiteral("闰4"));
        // After a good save the dataset is back in browse and the save button is hidden again.
        QVERIFY(saveButton(w)->isHidden());
    }

    // A record whose date cannot be shown gets an empty picker, even right after a record
    // with a good date; saving it asks for a date first and leaves its stored one alone.
    void unshowableDateIsNeverOverwritten_data()
    {
        // Each row is a date the picker cannot show: day 0, 31 April, and lunar month 13.
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<bool>("gregorian");
        QTest::newRow("zero day") << 2001 << 3 << 0 << true;
        QTest::newRow("31 April") << 2001 << 4 << 31 << true;
        QTest::newRow("lunar month 13") << 2001 << 13 << 1 << false;
    }
    void unshowableDateIsNeverOverwritten()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(bool, gregorian);
        Manager m({Person(QStringLiteral("好"), 1990, 5, 17),
                   Person(QStringLiteral("坏"), year, month, day, gregorian)});
        TMainF& w = *m.window;
        // The good row is selected first, so a picker left showing its date would fail the IsNull
        // check on the bad row.
        m.selectRow(m.rowNamed(QStringLiteral("好")));
        QVERIFY(!birthdayPicker(w)->IsNull());
        m.selectRow(m.rowNamed(QStringLiteral("坏")));
        QVERIFY(birthdayPicker(w)->IsNull());
        // The phone edit starts an edit; with the picker still empty the save must stop at the
        // date error.
        phoneEdit(w)->setText(QStringLiteral("139"));
        gregorianRadio(w)->click();
        w.saveRecord();
        QCOMPARE(m.dialogs.texts(), QStringList{QStringLiteral("输入日期错误!")});
        QCOMPARE(m.query().State(), TDataSetState::dsEdit);
        // The bad row was seeded without a phone, so an empty stored phone proves that nothing
        // from this edit reached the file, and the stored year, month and day must match the
        // seeded values exactly; FGregorian is "-1" for solar and "0" for lunar.
        QCOMPARE(m.stored(QStringLiteral("坏"), QStringLiteral("TelNum1")), QString());
        QCOMPARE(m.stored(QStringLiteral("坏"), QStringLiteral("BYear")), QString::number(year));
        QCOMPARE(m.stored(QStringLiteral("坏"), QStringLiteral("BMonth")), QString::number(month));
        QCOMPARE(m.stored(QStringLiteral("坏"), QStringLiteral("BDay")), QString::number(day));
        QCOMPARE(m.stored(QStringLiteral("坏"), QStringLiteral("FGregorian")),
                 gregorian ? QStringLiteral("-1") : QStringLiteral("0"));
    }

    // Three clicks on the year title go ascending, descending, ascending, with only that column's
    // title carrying the arrow; after the odd number of clicks the smallest year, 1985, is first.
    void titleClicksToggleTheSortAndSurviveARestart()
    {
        Manager m(kThree);
        TMainF& w = *m.window;
        QHeaderView* header = recordGrid(w)->horizontalHeader();
        const QStringList expected = {QStringLiteral("年▲"), QStringLiteral("年▼"), QStringLiteral("年▲")};
        for (const QString& title : expected) {
            emit header->sectionClicked(ColYear);
            QCOMPARE(w.gridModel()->headerData(ColYear, Qt::Horizontal).toString(), title);
            QCOMPARE(w.gridModel()->headerData(ColName, Qt::Horizontal).toString(), QStringLiteral("姓名"));
        }
        QCOMPARE(w.gridModel()->cellText(0, ColYear), QStringLiteral("1985"));
        // Clicks on the age and phone titles leave the sort column on year, which the next check
        // confirms.
        emit header->sectionClicked(ColAge); // ignored
        emit header->sectionClicked(ColPhone);
        QCOMPARE(w.gridModel()->sortColumn(), int(ColYear));

        // Fresh settings and a fresh data module and window, built from what was saved, show that
        // the sort column and direction were persisted.
        TAppSettings reread;
        reread.ReadFromRegistry();
        QCOMPARE(reread.orderindex, int(ColYear));
        QCOMPARE(reread.orderasc, true);
        reread.DBFileName = m.settings.DBFileName;
        TDM1 dm(reread);
        QVERIFY(dm.LoadDB(QString(), QString()));
        TMainF again(dm);
        QCOMPARE(again.gridModel()->headerData(ColYear, Qt::Horizontal).toString(), QStringLiteral("年▲"));
        QCOMPARE(again.gridModel()->cellText(0, ColYear), QStringLiteral("1985"));
    }

    // The keyword only filters while the search bar is shown, and characters that are special in
    // queries, such as the apostrophe and the percent sign, must match literally and never raise
    // an error box.
    void searchBarFiltersOnlyWhileShown()
    {
        Manager m(kThree);
        TMainF& w = *m.window;
        keywordEdit(w)->setText(QStringLiteral("K'"));
        QCOMPARE(w.gridModel()->rowCount(), 3); // hidden bar: no effect
        QVERIFY(keywordHintLabel(w)->isHidden());
        w.toggleSearchBar();
        QVERIFY(w.searchBarShown());
        QCOMPARE(w.gridModel()->rowCount(), 1);
        QCOMPARE(w.gridModel()->cellText(0, ColName), QStringLiteral("王五"));
        QCOMPARE(countStatusLabel(w)->text(), QStringLiteral("当前记录数:1"));
        grabIfAsked(&w, QStringLiteral("search.png"));
        keywordEdit(w)->setText(QStringLiteral("%"));
        QCOMPARE(w.gridModel()->rowCount(), 0); // a wildcard character matches only itself
        // 138 matches only the first person's phone number, so one row remains.
        keywordEdit(w)->setText(QStringLiteral("138"));
        QCOMPARE(w.gridModel()->rowCount(), 1);
        keywordEdit(w)->clear();
        QVERIFY(!keywordHintLabel(w)->isHidden());
        QCOMPARE(w.gridModel()->rowCount(), 3);
        // A keyword is left in the box before hiding, to show that hiding the bar lifts the filter
        // even when the box is not empty.
        keywordEdit(w)->setText(QStringLiteral("李"));
        w.toggleSearchBar();
        QVERIFY(!w.searchBarShown());
        // The bar hides after it has slid away, so the check waits instead of testing at once.
        QTRY_VERIFY(searchBar(w)->isHidden()); // once it has slid away
        QCOMPARE(w.gridModel()->rowCount(), 3);
        QCOMPARE(m.dialogs.texts(), QStringList());
    }

    void recentViewUsesTheDueQuery()
    {
        // Today 2024-03-15; 张三 (5-17) is not due, 赵 (3-18) is.
        Manager m({Person(QStringLiteral("张三"), 1990, 5, 17)});
        TMainF& w = *m.window;
        // With nobody due, the recent view is still checked on, shows an empty grid and tells the
        // user; a second trigger turns it off and brings the full list back.
        namedAction(w, "actionShowRecent")->trigger();
        QVERIFY(namedAction(w, "actionShowRecent")->isChecked());
        QCOMPARE(m.dialogs.texts(), QStringList{QStringLiteral("最近没有人过生日！")});
        QCOMPARE(w.gridModel()->rowCount(), 0);
        namedAction(w, "actionShowRecent")->trigger();
        QCOMPARE(w.gridModel()->rowCount(), 1);

        // With today 2024-03-15, a birthday on 3-18 is due and one on 5-17 is not, so only the
        // 3-18 row appears and no box is shown.
        Manager due({Person(QStringLiteral("张三"), 1990, 5, 17), Person(QStringLiteral("赵"), 1990, 3, 18)});
        namedAction(*due.window, "actionShowRecent")->trigger();
        QCOMPARE(due.dialogs.texts(), QStringList());
        QCOMPARE(due.window->gridModel()->rowCount(), 1);
        QCOMPARE(due.window->gridModel()->cellText(0, ColName), QStringLiteral("赵"));
    }

    void newRecordStoresPointsHistoryAndLeapMonth()
    {
        Manager m(kThree);
        TMainF& w = *m.window;
        // Set valid beforehand, so the check after the add shows that adding a record invalidates
        // the calendar marks.
        w.setCalendarMarksValid(true);
        whenModal<TNewBthDayF>([](TNewBthDayF* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("添加新生日"));
            // The new-record dialog opens on today's month and day in the year 1999, with the sex
            // left as "don't care" and a solar hint for 3-15.
            QCOMPARE(birthdayPicker(*d)->Date(), QDate(1999, 3, 15));
            QCOMPARE(sexCombo(*d)->currentText(), QStringLiteral("不关心"));
            QCOMPARE(reminderHintLabel(*d)->text(), QStringLiteral("当前设置：每年阳历3月15日提醒"));
            nameEdit(*d)->setText(QStringLiteral("孙七"));
            lunarRadio(*d)->click();
            // 2020-05-23 in lunar mode is the leap fourth month, so the new row must be stored
            // with month -4.
            birthdayPicker(*d)->SetDate(QDate(2020, 5, 23));
            pointsEdit(*d)->setText(QStringLiteral("100"));
            noteEdit(*d)->setPlainText(QStringLiteral("老客户"));
            grabIfAsked(d, QStringLiteral("newrecord.png"));
            okButton(*d)->click();
        });
        w.addRecord();
        QCOMPARE(m.dialogs.texts(), QStringList());
        QCOMPARE(m.count(), 4);
        QCOMPARE(m.stored(QStringLiteral("孙七"), QStringLiteral("accountvalue")), QStringLiteral("100"));
        // The caption keeps the typed note, then a CRLF and a history line made of the fixed clock
        // time and the points given, 100.
        QCOMPARE(m.stored(QStringLiteral("孙七"), QStringLiteral("FCaption")),
                 QStringLiteral("老客户\r\n2024-3-15 10:30 消费100分"));
        QCOMPARE(m.stored(QStringLiteral("孙七"), QStringLiteral("BMonth")), QStringLiteral("-4"));
        QVERIFY(!w.calendarMarksValid());
        // After the add the new record becomes the current one, both in the panel and in the
        // grid's current row.
        QCOMPARE(nameEdit(w)->text(), QStringLiteral("孙七")); // the new record is current
        QCOMPARE(countStatusLabel(w)->text(), QStringLiteral("当前记录数:4"));
        QCOMPARE(w.gridModel()->cellText(recordGrid(w)->currentIndex().row(), ColMonth),
                 QStringLiteral("闰4"));
    }

    void newRecordWithAnExistingNameAsksFirst()
    {
        Manager m(kThree);
        whenModal<TNewBthDayF>([](TNewBthDayF* d) {
            nameEdit(*d)->setText(QStringLiteral("张三"));
            okButton(*d)->click();
        });
        // The answer is queued before addRecord because the duplicate-name question is asked after
        // the dialog's OK, while addRecord is still running; No must leave the count at 3.
        m.dialogs.answer(Dialogs::Answer::No);
        m.window->addRecord();
        QCOMPARE(m.dialogs.texts(), QStringList{QStringLiteral("张三已经存在，确认要添加吗?")});
        QCOMPARE(m.count(), 3);
    }

    // Each row is one input the dialog's accept step refuses, with the expected message and box
    // kind; zero and negative points use a Plain box while the others use Information.
    void newRecordDialogChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("kind");
        const int info = int(Dialogs::Kind::Information);
        QTest::newRow("no name") << QString() << QString() << QString() << QStringLiteral("请填写姓名。")
                                 << info;
        QTest::newRow("space between digits") << QStringLiteral("a") << QStringLiteral("138 0") << QString()
                                              << QStringLiteral("号码格式错误!") << info;
        QTest::newRow("points not a number")
            << QStringLiteral("a") << QStringLiteral(" 138 ") << QStringLiteral("abc")
            << QStringLiteral("积分输入错误！") << info;
        QTest::newRow("points zero") << QStringLiteral("a") << QString() << QStringLiteral("0")
                                     << QStringLiteral("积分必须大于0!") << int(Dialogs::Kind::Plain);
        QTest::newRow("points negative") << QStringLiteral("a") << QString() << QStringLiteral("-5")
                                         << QStringLiteral("积分必须大于0!") << int(Dialogs::Kind::Plain);
    }
    void newRecordDialogChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QString, points);
        QFETCH(QString, message);
        QFETCH(int, kind);
        // A local scripted dialogs object captures the boxes here, since no Manager is created for
        // this test.
        ScriptedDialogs dialogs;
        TNewBthDayF d;
        nameEdit(d)->setText(name);
        phoneEdit(d)->setText(phone);
        pointsEdit(d)->setText(points);
        // The dialog is never shown; acceptRecord alone runs the checks, and a refusal leaves its
        // result at Rejected.
        d.acceptRecord();
        QCOMPARE(dialogs.texts(), QStringList{message});
        QCOMPARE(int(dialogs.calls().first().kind), kind);
        QCOMPARE(d.result(), int(QDialog::Rejected)); // still open, not accepted
    }

    void deleteWorksOnlyFromTheGrid()
    {
        Manager m(kThree);
        TMainF& w = *m.window;
        // The window must be active for focus to move, and focus is what decides whether delete
        // acts.
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        m.selectRow(m.rowNamed(QStringLiteral("王五")));
        nameEdit(w)->setFocus();
        QTRY_VERIFY(nameEdit(w)->hasFocus());
        // With focus in the name edit, delete does nothing and asks nothing.
        namedAction(w, "actionDeleteRecord")->trigger();
        QCOMPARE(m.count(), 3);
        QCOMPARE(m.dialogs.texts(), QStringList());

        recordGrid(w)->setFocus();
        QTRY_VERIFY(recordGrid(w)->hasFocus());
        w.setCalendarMarksValid(true);
        // The first delete is answered No and keeps the row; the second is answered Yes, so the
        // same question is recorded twice.
        m.dialogs.answer(Dialogs::Answer::No);
        namedAction(w, "actionDeleteRecord")->trigger();
        QCOMPARE(m.count(), 3);
        m.dialogs.answer(Dialogs::Answer::Yes);
        namedAction(w, "actionDeleteRecord")->trigger();
        const QString question =
            QStringLiteral("你选择了删除\"王五\"的记录，记录删除后无法恢复，确认要删除吗?");
        QCOMPARE(m.dialogs.texts(), (QStringList{question, question}));
        QCOMPARE(m.count(), 2);
        // An empty stored IID means the row no longer exists in the file.
        QCOMPARE(m.stored(QStringLiteral("王五"), QStringLiteral("IID")), QString());
        QVERIFY(!w.calendarMarksValid());
        QCOMPARE(w.gridModel()->rowCount(), 2);
        QCOMPARE(countStatusLabel(w)->text(), QStringLiteral("当前记录数:2"));
        // After the delete the panel follows whichever row the grid makes current.
        QCOMPARE(nameEdit(w)->text(), w.gridModel()->cellText(recordGrid(w)->currentIndex().row(), ColName));
    }

    void batchDeleteRemovesOnlyTheShownTickedRows()
    {
        Manager m(kThree);
        TMainF& w = *m.window;
        w.toggleSearchBar();
        // The filter leaves only the first person shown, and the batch form is expected to list
        // only the shown rows.
        keywordEdit(w)->setText(QStringLiteral("三")); // 张三 only
        QCOMPARE(w.gridModel()->rowCount(), 1);
        {
            Tmulti_select_form form(*m.dm, w.gridModel());
            form.show();
            QCOMPARE(form.windowTitle(), QStringLiteral("批量删除窗口"));
            QCOMPARE(form.model()->rowCount(), 1);
            form.tickAll();
            QCOMPARE(form.model()->checkedCount(), 1);
            m.dialogs.answer(Dialogs::Answer::Yes);
            form.deleteTickedRecords();
            QVERIFY(form.deletedAny());
        }
        QCOMPARE(m.dialogs.texts(), QStringList{QStringLiteral("记录删除后无法恢复，确认要删除吗?")});
        QCOMPARE(m.count(), 2);
        QCOMPARE(m.stored(QStringLiteral("张三"), QStringLiteral("IID")), QString());
        // The main grid keeps its filter, and with its only match deleted it shows no rows.
        QCOMPARE(w.gridModel()->rowCount(), 0);
    }

    void batchWindowStartsWithoutTicksAndInverts()
    {
        Manager m(kThree);
        TMainF& w = *m.window;
        {
            Tmulti_select_form form(*m.dm, w.gridModel());
            form.show();
            // Ticking row 0 then inverting leaves the other two ticked and row 0 clear.
            form.toggleTick(form.model()->index(0, MultiSelectModel::ColName));
            QCOMPARE(form.model()->checkedCount(), 1);
            form.invertTicks(); // invert: the other two
            QCOMPARE(form.model()->checkedCount(), 2);
            QVERIFY(!form.model()->checkedAt(0));
        }
        // A second form starts with no ticks at all, so ticks do not carry over from an earlier
        // form.
        Tmulti_select_form again(*m.dm, w.gridModel());
        again.show();
        QCOMPARE(again.model()->rowCount(), 3);
        QCOMPARE(again.model()->checkedCount(), 0);
        // Rows appear in the main grid's order.
        for (int r = 0; r < 3; ++r)
            QCOMPARE(again.model()->data(again.model()->index(r, MultiSelectModel::ColName)).toString(),
                     w.gridModel()->cellText(r, ColName));
    }

    void closeQueryAsksAboutTheEditedRecord_data()
    {
        QTest::addColumn<Dialogs::Answer>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("storedPhone");
        QTest::newRow("cancel stays") << Dialogs::Answer::Cancel << false << QStringLiteral("13800000000");
        QTest::newRow("yes saves") << Dialogs::Answer::Yes << true << QStringLiteral("111");
        QTest::newRow("no drops") << Dialogs::Answer::No << true << QStringLiteral("13800000000");
    }
    void closeQueryAsksAboutTheEditedRecord()
    {
        QFETCH(Dialogs::Answer, answer);
        QFETCH(bool, closes);
        QFETCH(QString, storedPhone);
        Manager m(kThree);
        // Setting the last saved count to the current 3 keeps the backup question out of this
        // test, so only the save question is recorded.
        m.settings.lastsaverecordcount = 3;
        TMainF& w = *m.window;
        m.selectRow(m.rowNamed(QStringLiteral("张三")));
        phoneEdit(w)->setText(QStringLiteral("111"));
        m.dialogs.answer(answer);
        // Cancel keeps the window open and not closing and drops nothing; Yes stores the typed
        // phone; No closes and keeps the old phone.
        QCOMPARE(w.close(), closes);
        QCOMPARE(m.dialogs.texts(), QStringList{QStringLiteral("您修改了记录，保存吗?")});
        QCOMPARE(m.dialogs.calls().first().kind, Dialogs::Kind::Question);
        QCOMPARE(w.closing(), closes);
        QCOMPARE(m.stored(QStringLiteral("张三"), QStringLiteral("TelNum1")), storedPhone);
    }

    // With three records, a last saved count 2 or 4 is one apart and asks nothing, while 1 or 5 is
    // two apart and suggests a backup.
    void closeQuerySuggestsABackupFromTwoRecordsApart_data()
    {
        QTest::addColumn<int>("lastSaved");
        QTest::addColumn<bool>("asked");
        QTest::newRow("one fewer") << 2 << false;
        QTest::newRow("one more") << 4 << false;
        QTest::newRow("two fewer") << 1 << true;
        QTest::newRow("two more") << 5 << true;
    }
    void closeQuerySuggestsABackupFromTwoRecordsApart()
    {
        QFETCH(int, lastSaved);
        QFETCH(bool, asked);
        Manager m(kThree);
        m.settings.lastsaverecordcount = lastSaved;
        int exports = 0;
        // The export is replaced by a counter, so answering Yes to the backup question is counted
        // instead of writing a backup.
        m.window->SaveAllToAction = [&exports]() { ++exports; };
        m.dialogs.answer(Dialogs::Answer::Yes);
        QVERIFY(m.window->close());
        const QString question = QStringLiteral(
            "为了您的数据安全,Brivano建议您进行一次数据备份(最好备份到比较安全的地方),确认吗?");
        QCOMPARE(m.dialogs.texts(), asked ? QStringList{question} : QStringList());
        QCOMPARE(exports, asked ? 1 : 0);
    }

    // A stop request while a box is up dismisses the box and still closes the window.
    void sigtermDismissesABoxOnScreenThenCloses()
    {
        Manager m(kThree);
        TMainF& w = *m.window;
        TermSignal watcher;
        QVERIFY(watcher.installed());
        // The watcher's request is wired to the window's terminate close, as the program would do.
        QObject::connect(&watcher, &TermSignal::terminateRequested, &w, &TMainF::CloseOnTerminate);
        w.show();
        QDialog box(&w);
        int boxResult = -1;
        // The signal is raised from a zero-delay timer, so it arrives while the box's own exec
        // loop is running.
        QTimer::singleShot(0, [&] { std::raise(SIGTERM); });
        // If the stop request is lost, this timer ends the box with 42 so the test cannot hang,
        // and the Rejected check below then fails.
        QTimer::singleShot(5000, &box, [&box] { box.done(42); }); // the stop request was lost
        boxResult = box.exec();
        QCOMPARE(boxResult, int(QDialog::Rejected));
        QTRY_VERIFY(!w.isVisible());
    }

    // A file the program may not write: saving fails, the rights are repaired, and the
    // typed values reach the file instead of being lost.
    void saveIntoAReadOnlyFileRepairsAndKeepsTheTyping()
    {
        // The check runs as an ordinary user, because root would write the read-only file anyway.
        const FileModesBind asAnOrdinaryUser; // root would write the read-only file anyway
        QVERIFY(asAnOrdinaryUser.active());
        Manager m(kThree, true);
        QVERIFY(m.opened);
        TMainF& w = *m.window;
        m.selectRow(m.rowNamed(QStringLiteral("张三")));
        phoneEdit(w)->setText(QStringLiteral("555"));
        w.saveRecord();
        const QStringList texts = m.dialogs.texts();
        // The failed save is reported first, then the permission repair notice; after the repair
        // the typed phone is stored and the dataset is back in browse.
        QVERIFY2(!texts.isEmpty() && texts.first().startsWith(QStringLiteral("保存记录失败：")),
                 qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY(texts.contains(
            QStringLiteral("检测到数据库文件权限异常，将以管理员模式进行进行修复，请注意点击允许执行！")));
        QCOMPARE(m.stored(QStringLiteral("张三"), QStringLiteral("TelNum1")), QStringLiteral("555"));
        QCOMPARE(m.query().State(), TDataSetState::dsBrowse);
        QCOMPARE(phoneEdit(w)->text(), QStringLiteral("555"));
    }

    // Another program holds the write lock past the busy time-out: the save fails with a
    // clear message, the edit and the typed values stay, and a later save stores them.
    void saveWhileAnotherProgramHoldsTheLockKeepsTheEdit()
    {
        Manager m(kThree);
        // A short busy time-out keeps the failing save quick; the database is loaded again after
        // the value is set.
        m.dm->TotalADOConnection.BusyTimeoutMs = 50;
        QVERIFY(m.dm->LoadDB(QString(), QString()));
        TMainF& w = *m.window;
        m.selectRow(m.rowNamed(QStringLiteral("张三")));
        phoneEdit(w)->setText(QStringLiteral("777"));
        TADOConnection other;
        other.Open(m.settings.DBFileName, QString());
        // The other connection takes an exclusive SQLite lock, so every write from the window
        // fails until COMMIT.
        other.Execute(QStringLiteral("BEGIN EXCLUSIVE"));
        w.saveRecord();
        // Exactly one Error box is shown, and the edit and the typed phone both stay.
        QCOMPARE(m.dialogs.calls().size(), 1);
        QVERIFY(m.dialogs.texts().first().startsWith(QStringLiteral("保存记录失败：")));
        QCOMPARE(m.dialogs.calls().first().kind, Dialogs::Kind::Error);
        QCOMPARE(m.query().State(), TDataSetState::dsEdit);
        QCOMPARE(phoneEdit(w)->text(), QStringLiteral("777"));
        // Moving away and answering Yes fails the same way: the move stops on the record.
        m.dialogs.answer(Dialogs::Answer::Yes);
        // The Yes answer tries to save before leaving, fails on the lock, and so the panel and the
        // grid's current row stay on the edited record.
        m.selectRow(m.rowNamed(QStringLiteral("王五")));
        QCOMPARE(nameEdit(w)->text(), QStringLiteral("张三"));
        QCOMPARE(w.gridModel()->cellText(recordGrid(w)->currentIndex().row(), ColName),
                 QStringLiteral("张三"));
        QCOMPARE(m.query().State(), TDataSetState::dsEdit);
        // Once the lock is released, the same edit saves and the typed phone reaches the file.
        other.Execute(QStringLiteral("COMMIT"));
        w.saveRecord();
        QCOMPARE(m.query().State(), TDataSetState::dsBrowse);
        QCOMPARE(m.stored(QStringLiteral("张三"), QStringLiteral("TelNum1")), QStringLiteral("777"));
    }

    // A second manager ends at once, shows nothing and leaves a line in the log.
    void secondManagerEndsAtOnce()
    {
        // Holding the single-instance key here makes the started program see another instance
        // already running.
        const SingleInstance first(QStringLiteral("nvkmgr"));
        QVERIFY(first.acquired());
        QProcess second;
        QElapsedTimer timer;
        timer.start();
        second.start(QStringLiteral(BRIVANO_BIN_DIR "/BrivdeskP"), {});
        // The child is expected to exit normally with code 0 well under the 20 second wait, and to
        // have written the already-running line to the manager log.
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(timer.elapsed() < 10000, "the second instance should not wait for anything");
        QFile log(ManagerLogPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("mgr is already running one instance,so exit."));
    }

    void aboutBoxNamesTheBuiltVersionAndCentresItsButton()
    {
        TaboutForm about;
        QCOMPARE(about.windowTitle(), QStringLiteral("关于 Brivano"));
        QCOMPARE(versionLabel(about)->text(), QStringLiteral("Brivano V") + QStringLiteral(BRIVANO_VERSION));
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        // The OK button is 60 wide and centred: a 300-wide box would place it at x = (300 - 60) /
        // 2 = 120.
        QCOMPARE(okButton(about)->width(), 60);
        QCOMPARE(okButton(about)->x(), (about.width() - 60) / 2);
        QCOMPARE(okButton(about)->text(), QStringLiteral("确定(&O)"));
        grabIfAsked(&about, QStringLiteral("about.png"));
    }

    void windowPlacementSurvivesARestart()
    {
        QRect placed;
        {
            Manager m(kThree);
            m.window->show();
            QVERIFY(QTest::qWaitForWindowExposed(m.window.get()));
            m.window->resize(700, 500);
            placed = m.window->geometry();
            QVERIFY(m.window->close());
        }
        Manager again(kThree);
        // Only the size is compared; a 700 by 500 window must reopen at that same size.
        QCOMPARE(again.window->size(), placed.size());
    }
};

// Generates the test program's entry point; the moc include after it is needed because the
// Q_OBJECT class is declared in this source file.
BRIVANO_QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
