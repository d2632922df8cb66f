// The main window's auxiliary reminder keys and menu entries, the removal of expired
// reminders, the sex guess and the points of the detail panel, on fixed days.

#include "ManagerControls.h"
#include "ManagerDesk.h"
#include "QtTestMain.h"
#include "common/dialogs/Dialogs.h"
#include "manager/MultiSelectModel.h"
#include "manager/RecordGridModel.h"
#include "manager/TMainF.h"
#include "manager/Tinput_accountvalue_Form.h"
#include "manager/Tmulti_select_form.h"
#include "platform/Clock.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QMenu>
#include <QShortcut>
#include <QTimer>
#include <memory>

// Registers Dialogs::Answer with Qt's meta-type system, so it can be a QTest data column.
Q_DECLARE_METATYPE(Dialogs::Answer)

namespace {

// The question shown when a record with unsaved panel edits is about to be left.
const QString kSaveQuestion = QStringLiteral("您修改了记录，保存吗?");
const QString kPointsFormat = QStringLiteral("积分格式输入错误，只允许输入数字");

struct Manager : ManagerDesk
{
    // The read-only setting is set before open(), so the window is built with it. The model tester
    // checks every later change to the grid model and stops the test at the first violation.
    explicit Manager(const QList<PersonRow>& rows, bool totalReadOnly = false) : ManagerDesk(rows)
    {
        settings.m_total_count_readonly = totalReadOnly;
        opened = open();
        tester = std::make_unique<QAbstractItemModelTester>(
            window->gridModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void selectRow(int row) { recordGrid(*window)->selectRow(row); }
    void select(const QString& name) { selectRow(rowNamed(name)); }
    // Shows the window with the list holding the keyboard focus.
    bool focusList()
    {
        window->show();
        // Focus is given only once the window is active, and qWaitFor then polls until the grid
        // really holds it.
        if (!QTest::qWaitForWindowActive(window.get()))
            return false;
        recordGrid(*window)->setFocus();
        return QTest::qWaitFor([this]() { return recordGrid(*window)->hasFocus(); });
    }
    QStringList gridNames() const
    {
        QStringList names;
        for (int r = 0; r < window->gridModel()->rowCount(); ++r)
            names << window->gridModel()->cellText(r, ColName);
        // Sorted, so that checks do not depend on the grid's row order.
        names.sort();
        return names;
    }

    bool opened = false;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// Runs f on the modal dialog of type D as soon as it is shown.
template <typename D, typename F> void whenModal(F f)
{
    // A zero-delay timer fires only once the event loop runs. That happens inside the modal
    // dialog's own loop, so whenModal must be called before the action that opens the dialog. If
    // no modal widget of type D is active, only a warning is written.
    QTimer::singleShot(0, [f]() {
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!d) {
            qWarning("no modal dialog of the expected type");
            return;
        }
        f(d);
    });
}

// Types the points into the points dialog and presses Enter in its box.
void enterPoints(const QString& text)
{
    whenModal<Tinput_accountvalue_Form>([text](Tinput_accountvalue_Form* d) {
        auto* box = namedChild<QLineEdit>(*d, "pointsEdit");
        box->setText(text);
        // Return is pressed inside the box, so the dialog has to accept the entry from the box
        // itself.
        QTest::keyClick(box, Qt::Key_Return);
    });
}

// Born 10 January 2024, Gregorian. Its reminders fall on 10 February (full month), 18 April
// (hundredth day), 10 July (half year) and 10 October (nine months).
PersonRow baby()
{
    return Person(QStringLiteral("宝宝"), 2024, 1, 10, true, QStringLiteral("13800138000"), QString(),
                  QStringLiteral("K7"), QString(), QStringLiteral("顺产"));
}

// Separators become "-" and hidden actions are skipped. Every other entry becomes its text, a tab,
// then its shortcut, so an entry without a shortcut ends in a bare tab.
QStringList menuTexts(const QList<QAction*>& actions)
{
    QStringList texts;
    for (const QAction* a : actions) {
        if (a->isSeparator())
            texts << QStringLiteral("-");
        else if (a->isVisible())
            texts << a->text() + QLatin1Char('\t') + a->shortcut().toString(QKeySequence::PortableText);
    }
    return texts;
}

} // namespace

class AuxiliaryWindowTest : public QtTestCase
{
    Q_OBJECT

private:
    // Each test function starts at 10:30 on 20 February 2024 unless it sets its own time.
    void initTestFunction() override { Clock::setNow(QDateTime(QDate(2024, 2, 20), QTime(10, 30))); }

private slots:
    void cleanup() { Clock::setNow(QDateTime()); }

    void contextMenuHoldsTheSubmenuAndTheSexGuess()
    {
        Manager m({baby()});
        const QList<QAction*> top = recordGrid(*m.window)->actions();
        QCOMPARE(menuTexts(top), (QStringList{QStringLiteral("删除\tDel"), QStringLiteral("辅助提醒\t"),
                                              QStringLiteral("自分析性别\t")}));
        // The second top entry is the one that owns the reminder submenu.
        QMenu* submenu = top.at(1)->menu();
        QVERIFY(submenu);
        QCOMPARE(menuTexts(submenu->actions()),
                 (QStringList{QStringLiteral("创建百日提醒\tCtrl+Q"), QStringLiteral("创建满月提醒\tCtrl+W"),
                              QStringLiteral("创建半年提醒\tCtrl+D"),
                              QStringLiteral("为当前记录创建所有辅助提醒记录\tCtrl+X"), QStringLiteral("-"),
                              QStringLiteral("删除过期的辅助提醒\t")}));
        // The nine-month reminder has a key and no entry.
        QAction* nineMonths = namedAction(*m.window, "actionCreateNineMonthReminder");
        QVERIFY(!submenu->actions().contains(nineMonths));
        QVERIFY(!top.contains(nineMonths));
        QCOMPARE(namedChild<QShortcut>(*m.window, "nineMonthReminderKey")->key(),
                 QKeySequence(Qt::CTRL | Qt::Key_F));
    }

    void keysCreateTheRemindersWhileTheListHasTheFocus_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("date");
        QTest::newRow("Ctrl+Q hundredth day")
            << int(Qt::Key_Q) << QStringLiteral("宝宝-100天(辅助提醒)") << QStringLiteral("2024/4/18");
        QTest::newRow("Ctrl+W full month")
            << int(Qt::Key_W) << QStringLiteral("宝宝-满月(辅助提醒)") << QStringLiteral("2024/2/10");
        QTest::newRow("Ctrl+D half year")
            << int(Qt::Key_D) << QStringLiteral("宝宝-半年(辅助提醒)") << QStringLiteral("2024/7/10");
        QTest::newRow("Ctrl+F nine months")
            << int(Qt::Key_F) << QStringLiteral("宝宝-九个月(辅助提醒)") << QStringLiteral("2024/10/10");
    }
    void keysCreateTheRemindersWhileTheListHasTheFocus()
    {
        QFETCH(int, key);
        QFETCH(QString, name);
        QFETCH(QString, date);
        // The full month is asked for before its day, everything else is ahead anyway.
        Clock::setNow(QDateTime(QDate(2024, 2, 1), QTime(9, 0)));
        Manager m({baby(), Person(QStringLiteral("别人"))});
        TMainF& w = *m.window;
        m.select(QStringLiteral("宝宝"));
        QVERIFY(m.focusList());
        // In a text box the key is the box's own.
        nameEdit(w)->setFocus();
        QTRY_VERIFY(nameEdit(w)->hasFocus());
        // While the name box has the focus, Ctrl+key goes to the box and nothing is created, so
        // the count stays 2.
        QTest::keyClick(nameEdit(w), Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(m.count(), 2);
        QVERIFY(m.focusList());
        // Marked valid first, so the check at the end shows that creating a record invalidates the
        // marks.
        w.setCalendarMarksValid(true);
        QTest::keyClick(recordGrid(w), Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(m.dialogs.texts(), QStringList());
        QCOMPARE(m.count(), 3);
        // The stored date is joined as year/month/day with no padding, such as "2024/4/18".
        QCOMPARE(m.stored(name, QStringLiteral("BYear || '/' || BMonth || '/' || BDay")), date);
        // Shown in the grid and the panel, the calendar to count again.
        QVERIFY(m.rowNamed(name) >= 0);
        QCOMPARE(m.currentName(), name);
        QCOMPARE(nameEdit(w)->text(), name);
        QCOMPARE(countStatusLabel(w)->text(), QStringLiteral("当前记录数:3"));
        QVERIFY(!w.calendarMarksValid());
    }

    // On 12 March only the full month has passed, so Ctrl+X creates two records and shows one
    // refusal.
    void allThreeAboutTwoMonthsAfterBirthRefuseTheFullMonth()
    {
        Clock::setNow(QDateTime(QDate(2024, 3, 12), QTime(9, 0)));
        Manager m({baby()});
        QVERIFY(m.focusList());
        QTest::keyClick(recordGrid(*m.window), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(m.dialogs.texts(), QStringList{QStringLiteral("添加满月(辅助提醒)失败：日期已过！")});
        QCOMPARE(m.gridNames(), (QStringList{QStringLiteral("宝宝"), QStringLiteral("宝宝-100天(辅助提醒)"),
                                             QStringLiteral("宝宝-半年(辅助提醒)")}));
        QCOMPARE(m.count(), 3);
    }

    void hundredDaysOnTheDayItselfIsRefused()
    {
        Clock::setNow(QDateTime(QDate(2024, 4, 18), QTime(8, 0)));
        Manager m({baby()});
        // Triggering the action directly needs no focus; on 18 April the hundredth day falls today
        // and is refused.
        namedAction(*m.window, "actionCreateHundredDayReminder")->trigger();
        QCOMPARE(m.dialogs.texts(), QStringList{QStringLiteral("添加百日记录失败：日期已过！")});
        QCOMPARE(m.count(), 1);
        QCOMPARE(m.window->gridModel()->rowCount(), 1);
    }

    void anEditedRecordIsSettledFirst_data()
    {
        QTest::addColumn<Dialogs::Answer>("answer");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("storedPhone");
        // Cancel keeps the record open for editing and creates nothing. Yes saves the phone "139"
        // first, and the reminder copies it. No drops the typed phone, and the reminder copies the
        // stored one.
        QTest::newRow("put away: stays on the edit, nothing made")
            << Dialogs::Answer::Cancel << 1 << QStringLiteral("13800138000");
        QTest::newRow("saved, then made") << Dialogs::Answer::Yes << 2 << QStringLiteral("139");
        QTest::newRow("dropped, then made") << Dialogs::Answer::No << 2 << QStringLiteral("13800138000");
    }
    void anEditedRecordIsSettledFirst()
    {
        QFETCH(Dialogs::Answer, answer);
        QFETCH(int, count);
        QFETCH(QString, storedPhone);
        Manager m({baby()});
        // Typing in the panel puts the current record into edit state, which the command has to
        // settle before it creates anything.
        phoneEdit(*m.window)->setText(QStringLiteral("139"));
        m.dialogs.answer(answer);
        namedAction(*m.window, "actionCreateHundredDayReminder")->trigger();
        QCOMPARE(m.dialogs.texts(), QStringList{kSaveQuestion});
        QCOMPARE(m.count(), count);
        QCOMPARE(m.stored(QStringLiteral("宝宝"), QStringLiteral("TelNum1")), storedPhone);
        if (count == 2)
            QCOMPARE(m.stored(QStringLiteral("宝宝-100天(辅助提醒)"), QStringLiteral("TelNum1")),
                     storedPhone);
        else
            QCOMPARE(m.query().State(), TDataSetState::dsEdit);
    }

    void expiredRemindersAreListedForDeletion()
    {
        // 20 February 2024 is lunar 2024 正月十一.
        Manager m({Person(QStringLiteral("甲-100天(辅助提醒)"), 2024, 2, 19),
                   Person(QStringLiteral("乙-满月(辅助提醒)"), 2024, 3, 1),
                   Person(QStringLiteral("丙-半年(辅助提醒)"), 2024, 1, 10, false),
                   Person(QStringLiteral("丁-九个月(辅助提醒)"), 2024, 1, 12, false),
                   Person(QStringLiteral("戊"), 1990), Person(QStringLiteral("己"), 1990, 1, 1, false)});
        m.window->toggleSearchBar();
        // The keyword narrows the grid to 己, so the final check shows that the grid is rebuilt
        // with the keyword still applied.
        keywordEdit(*m.window)->setText(QStringLiteral("己"));
        QCOMPARE(m.gridNames(), QStringList{QStringLiteral("己")});
        m.window->setCalendarMarksValid(true);
        QStringList listed;
        // Runs inside the selection dialog: it reads the listed names, ticks them all, scripts Yes
        // for the confirmation question, then deletes. So 6 rows become 4.
        whenModal<Tmulti_select_form>([&m, &listed](Tmulti_select_form* form) {
            for (int r = 0; r < form->model()->rowCount(); ++r)
                listed << form->model()->data(form->model()->index(r, MultiSelectModel::ColName)).toString();
            form->tickAll();
            m.dialogs.answer(Dialogs::Answer::Yes);
            form->deleteTickedRecords();
        });
        namedAction(*m.window, "actionDeleteExpiredReminders")->trigger();
        listed.sort();
        QCOMPARE(listed,
                 (QStringList{QStringLiteral("丙-半年(辅助提醒)"), QStringLiteral("甲-100天(辅助提醒)")}));
        QCOMPARE(m.dialogs.texts(), QStringList{QStringLiteral("记录删除后无法恢复，确认要删除吗?")});
        QCOMPARE(m.count(), 4);
        // An empty IID means no row with that name is left.
        QVERIFY(m.stored(QStringLiteral("甲-100天(辅助提醒)"), QStringLiteral("IID")).isEmpty());
        QVERIFY(!m.window->calendarMarksValid());
        // The list is built again for the keyword.
        QCOMPARE(m.gridNames(), QStringList{QStringLiteral("己")});
    }

    void expiredRemindersWindowClosedDeletesNothing()
    {
        Manager m(
            {Person(QStringLiteral("甲-100天(辅助提醒)"), 2024, 2, 19), Person(QStringLiteral("戊"), 1990)});
        m.window->setCalendarMarksValid(true);
        int listed = -1;
        whenModal<Tmulti_select_form>([&listed](Tmulti_select_form* form) {
            listed = form->model()->rowCount();
            // Closing the list deletes nothing, leaves the calendar marks valid and leaves the
            // grid as it was.
            form->reject();
        });
        namedAction(*m.window, "actionDeleteExpiredReminders")->trigger();
        QCOMPARE(listed, 1);
        QCOMPARE(m.count(), 2);
        QVERIFY(m.window->calendarMarksValid());
        QCOMPARE(m.gridNames(), (QStringList{QStringLiteral("戊"), QStringLiteral("甲-100天(辅助提醒)")}));
    }

    void sexGuessFillsTheColumnAndReturnsToTheFirstRow()
    {
        Manager m({Person(QStringLiteral("张军丽")), Person(QStringLiteral("李丽")),
                   Person(QStringLiteral("赵六"), 1990, 1, 1, true, {}, {}, {}, QStringLiteral("女"))});
        // Starting on the third row shows the return to row 0. 赵六 has no guess and keeps its
        // stored "女".
        m.select(QStringLiteral("赵六"));
        namedAction(*m.window, "actionGuessSex")->trigger();
        QCOMPARE(m.dialogs.texts(), QStringList());
        QCOMPARE(m.stored(QStringLiteral("张军丽"), QStringLiteral("EMail2")), QStringLiteral("男"));
        QCOMPARE(m.stored(QStringLiteral("李丽"), QStringLiteral("EMail2")), QStringLiteral("女"));
        QCOMPARE(m.stored(QStringLiteral("赵六"), QStringLiteral("EMail2")), QStringLiteral("女"));
        QCOMPARE(recordGrid(*m.window)->currentIndex().row(), 0);
        const QString first = m.window->gridModel()->cellText(0, ColName);
        QCOMPARE(nameEdit(*m.window)->text(), first);
        QCOMPARE(sexCombo(*m.window)->currentText(),
                 m.stored(first, QStringLiteral("EMail2"))); // the panel shows what is stored
        QCOMPARE(m.query().State(), TDataSetState::dsBrowse);
    }

    void pointsDialogAsksForAnInteger()
    {
        ScriptedDialogs dialogs;
        // The ScriptedDialogs instance created just above collects the format messages this dialog
        // shows. fshowcount goes from 0 to 1 when the dialog is shown, and equal minimum and
        // maximum sizes mean the dialog cannot be resized.
        Tinput_accountvalue_Form d;
        QCOMPARE(d.windowTitle(), QStringLiteral("增添积分"));
        QCOMPARE(namedChild<QLabel>(d, "promptLabel")->text(),
                 QStringLiteral("请输入积分然后按“Enter”按键点击“确定”按钮"));
        QCOMPARE(namedChild<QPushButton>(d, "okButton")->text(), QStringLiteral("确定"));
        QCOMPARE(namedChild<QPushButton>(d, "cancelButton")->text(), QStringLiteral("取消"));
        QCOMPARE(d.fshowcount, 0);
        QCOMPARE(d.minimumSize(), d.maximumSize());
        auto* box = namedChild<QLineEdit>(d, "pointsEdit");
        QVERIFY(box->text().isEmpty());
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QCOMPARE(d.fshowcount, 1);
        QTRY_VERIFY(box->hasFocus());
        // Each wrong entry shows the format message and keeps the dialog open, so there are three
        // messages for the three tries.
        for (const QString& wrong : {QStringLiteral("abc"), QString(), QStringLiteral("1.5")}) {
            box->setText(wrong);
            QTest::keyClick(box, Qt::Key_Return);
            QVERIFY(d.isVisible());
        }
        QCOMPARE(dialogs.texts(), (QStringList{kPointsFormat, kPointsFormat, kPointsFormat}));
        box->setText(QStringLiteral("-10"));
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.points(), -10);
        // A valid entry closes the dialog without adding a message.
        QCOMPARE(dialogs.texts().size(), 3);
    }

    void pointsAddUpWithTheirHistoryLine_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("newTotal");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("30 on an empty total")
            << QString() << QStringLiteral("30") << QStringLiteral("30") << false;
        QTest::newRow("minus 10") << QStringLiteral("25") << QStringLiteral("-10") << QStringLiteral("15")
                                  << false;
        QTest::newRow("zero") << QStringLiteral("25") << QStringLiteral("0") << QStringLiteral("25") << false;
        QTest::newRow("read-only total")
            << QStringLiteral("25") << QStringLiteral("5") << QStringLiteral("30") << true;
    }
    void pointsAddUpWithTheirHistoryLine()
    {
        QFETCH(QString, total);
        QFETCH(QString, entered);
        QFETCH(QString, newTotal);
        QFETCH(bool, readOnly);
        Clock::setNow(QDateTime(QDate(2024, 3, 5), QTime(9, 7)));
        Manager m(
            {Person(QStringLiteral("张三"), 1990, 1, 1, true, {}, total, {}, {}, QStringLiteral("老客户")),
             Person(QStringLiteral("李四"))},
            readOnly);
        TMainF& w = *m.window;
        m.select(QStringLiteral("张三"));
        // With the read-only setting, typing "9" into the points box neither changes it nor puts
        // the record into edit; the button still adds points.
        QCOMPARE(pointsEdit(w)->isReadOnly(), readOnly);
        if (readOnly) {
            QVERIFY(m.focusList());
            pointsEdit(w)->setFocus();
            QTest::keyClicks(pointsEdit(w), QStringLiteral("9"));
            QCOMPARE(pointsEdit(w)->text(), total);
            QCOMPARE(m.query().State(), TDataSetState::dsBrowse);
        }
        enterPoints(entered);
        QPushButton* button = namedChild<QPushButton>(w, "addPointsButton");
        QCOMPARE(button->text(), QStringLiteral("增添积分"));
        button->click();
        QCOMPARE(m.dialogs.texts(), QStringList());
        QCOMPARE(pointsEdit(w)->text(), newTotal);
        // The panel shows the history line after "\n", while the stored caption holds "\r\n".
        QCOMPARE(noteEdit(w)->toPlainText(),
                 QStringLiteral("老客户\n2024-3-5 9:7 消费") + entered + QStringLiteral("分"));
        // Panel edits: nothing stored until saved, and leaving asks.
        QCOMPARE(m.query().State(), TDataSetState::dsEdit);
        // ifnull turns a null total into "", so an empty starting total compares equal before
        // saving.
        QCOMPARE(m.stored(QStringLiteral("张三"), QStringLiteral("ifnull(accountvalue, '')")), total);
        // Moving to another row asks the save question; answering Yes stores the new total and
        // caption.
        m.dialogs.answer(Dialogs::Answer::Yes);
        m.select(QStringLiteral("李四"));
        QCOMPARE(m.dialogs.texts(), QStringList{kSaveQuestion});
        QCOMPARE(m.stored(QStringLiteral("张三"), QStringLiteral("accountvalue")), newTotal);
        QCOMPARE(m.stored(QStringLiteral("张三"), QStringLiteral("FCaption")),
                 QStringLiteral("老客户\r\n2024-3-5 9:7 消费") + entered + QStringLiteral("分"));
    }

    void pointsChangeNothingOnCancelOrAFaultyTotal_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("entered"); // empty: the dialog is cancelled
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("cancel") << QStringLiteral("25") << QString() << QStringList();
        QTest::newRow("a total that is no number")
            << QStringLiteral("abc") << QStringLiteral("30")
            << QStringList{QStringLiteral("总积分“abc”不是有效的整数，积分没有增添。")};
        QTest::newRow("a sum beyond 32 bits")
            << QStringLiteral("2147483600") << QStringLiteral("100")
            << QStringList{QStringLiteral("总积分加上100分超出了允许的范围，积分没有增添。")};
    }
    void pointsChangeNothingOnCancelOrAFaultyTotal()
    {
        QFETCH(QString, total);
        QFETCH(QString, entered);
        QFETCH(QStringList, messages);
        Manager m({Person(QStringLiteral("张三"), 1990, 1, 1, true, {}, QStringLiteral("25"), {}, {},
                          QStringLiteral("老客户"))});
        TMainF& w = *m.window;
        // The box keeps the typed total while the record goes back to browse state. addPoints
        // works from the box's text, so the error names "abc".
        if (total != QStringLiteral("25")) {
            pointsEdit(w)->setText(total); // typed: the record is being edited
            m.query().Cancel();            // the typing was dropped from the record, not the box
        }
        QCOMPARE(m.query().State(), TDataSetState::dsBrowse);
        // Clears any messages from the setup, so only those that addPoints shows are compared.
        m.dialogs.clear();
        if (entered.isEmpty()) {
            // The dialog is cancelled after "30" is typed into it, so a typed value alone adds
            // nothing.
            whenModal<Tinput_accountvalue_Form>([](Tinput_accountvalue_Form* d) {
                namedChild<QLineEdit>(*d, "pointsEdit")->setText(QStringLiteral("30"));
                namedChild<QPushButton>(*d, "cancelButton")->click();
            });
        } else {
            enterPoints(entered);
        }
        w.addPoints();
        QCOMPARE(m.dialogs.texts(), messages);
        QCOMPARE(pointsEdit(w)->text(), total);
        QCOMPARE(noteEdit(w)->toPlainText(), QStringLiteral("老客户"));
        QCOMPARE(m.query().State(), TDataSetState::dsBrowse);
    }

    void noPointsWithoutARecord()
    {
        Manager m({});
        QVERIFY(!namedChild<QPushButton>(*m.window, "addPointsButton")->isEnabled());
        // With no record, the button is disabled and a direct call leaves the points and note
        // boxes empty.
        m.window->addPoints(); // no dialog comes up: none is scripted
        QVERIFY(pointsEdit(*m.window)->text().isEmpty());
        QVERIFY(noteEdit(*m.window)->toPlainText().isEmpty());
    }
};

BRIVANO_QTEST_MAIN(AuxiliaryWindowTest)
#include "AuxiliaryWindowTest.moc"
