/*
 * Behaviour checks for the reminder window: bar layout, hover faces, countdown, page file,
 * password unlock, the two exports, error reporting and saved placement. Each test gets a new test
 * home with an out folder, new settings and scripted dialogs, and the clock is fixed at 2024-06-01
 * 08:00. Windows are built with the same two people: one born on June 1, so due today, and one on
 * June 3, still to come. Dialog answers are scripted before a button is clicked, and the recorded
 * dialog calls and the written files are checked afterwards.
 */
#include "notifier/TNVKNotifyF.h"

#include "QtTestMain.h"
#include "ReminderWindowControls.h"
#include "TestHome.h"
#include "common/dialogs/Dialogs.h"
#include "common/settings/TAppSettings.h"
#include "notifier/FaceButton.h"
#include "notifier/ReminderPage.h"
#include "platform/Clock.h"
#include "platform/Gbk.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <memory>
#include <stdexcept>

namespace {

// Builds a Gregorian 1980 row. The phone number is optional and left empty when not given.
BirthdayRow person(const QString& name, int month, int day, const QString& phone = QString())
{
    BirthdayRow row;
    row.name = name;
    row.year = 1980;
    row.month = month;
    row.day = day;
    row.gregorian = true;
    row.telNum1 = phone;
    return row;
}

QString readGbk(const QString& path)
{
    QFile file(path);
    // Files are read as GBK. A file that cannot be opened yields an empty string, so later
    // contains checks simply fail.
    return file.open(QIODevice::ReadOnly) ? Gbk::decode(file.readAll()) : QString();
}

} // namespace

class TNVKNotifyFTest : public QtTestCase
{
    Q_OBJECT

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TAppSettings> m_settings;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // The June 1 person is due on the fixed date, and the June 3 person is two days ahead.
    const QList<BirthdayRow> m_rows = {person(QStringLiteral("张三"), 6, 1, QStringLiteral("13911112222")),
                                       person(QStringLiteral("李四"), 6, 3, QStringLiteral("13933334444"))};

    std::unique_ptr<TNVKNotifyF> makeWindow(bool unlocked, bool delay = false)
    {
        // The delay is set before the window is built from the settings.
        m_settings->DelayShowNotify = delay;
        auto window = std::make_unique<TNVKNotifyF>(*m_settings);
        window->setPswCookie(unlocked);
        window->setStartupRows(m_rows);
        return window;
    }

    // The directory entries a save dialog answer led to.
    QString exportFolder() const { return m_home->path() + QStringLiteral("/out"); }

private:
    void initTestFunction() override
    {
        m_home = std::make_unique<TestHome>();
        // The export folder exists before any test, so save dialogs pointed into it can write
        // there.
        QDir().mkpath(exportFolder());
        m_settings = std::make_unique<TAppSettings>();
        m_dialogs = std::make_unique<ScriptedDialogs>();
        Clock::setNow(QDateTime(QDate(2024, 6, 1), QTime(8, 0)));
    }

private slots:
    void cleanup()
    {
        Clock::setNow(QDateTime());
        m_dialogs.reset();
        m_settings.reset();
        m_home.reset();
    }

    void buttonsAreLaidOutRightToLeftWithTheirLabels()
    {
        auto w = makeWindow(true);
        w->show();
        QWidget* bar = control(w.get(), "buttonBar");
        // The bar is 65 high and 405 wide, and it sits at y = 466 − 65 = 401, at the bottom of a
        // 466-high window.
        QCOMPARE(bar->height(), 65);
        QCOMPARE(bar->width(), 405);
        QCOMPARE(bar->mapTo(w.get(), QPoint(0, 0)).y(), 466 - 65);
        const struct
        {
            const char* name;
            bool unlocked; // the save and password buttons share a place, one at a time
            QPoint at;
            QSize size;
            const char* label;
        } faces[] = {
            {"closeButton", true, {316, 18}, {77, 28}, "关闭"},
            {"saveButton", true, {227, 18}, {77, 28}, "保存"},
            {"managerButton", true, {138, 18}, {77, 28}, "管理"},
            {"phoneExportButton", true, {18, 18}, {108, 28}, "导出电话号码"},
            {"passwordButton", false, {227, 18}, {77, 28}, "输入密码"},
        };
        // Buttons run right to left with 12-pixel gaps: close at 316, save at 316 − 89 = 227,
        // manager at 138, and the 108-wide phone export at 18, ending at 126. The lock state is
        // set per row because save and password share x = 227.
        for (const auto& f : faces) {
            w->setPswCookie(f.unlocked);
            QToolButton* b = button(w.get(), f.name);
            QCOMPARE(b->parentWidget(), bar);
            // QTRY_COMPARE waits, since the geometry may only settle once pending events are
            // handled after the lock change.
            QTRY_COMPARE(b->geometry(), QRect(f.at, f.size));
            QCOMPARE(b->text(), QString::fromUtf8(f.label));
        }
        w->setPswCookie(true);
        QVERIFY(!button(w.get(), "saveButton")->isHidden());
        QVERIFY(button(w.get(), "passwordButton")->isHidden());
        w->setPswCookie(false);
        QVERIFY(button(w.get(), "saveButton")->isHidden());
        QVERIFY(!button(w.get(), "passwordButton")->isHidden());
    }

    void hoverFaceFollowsTheMouseOverTheBar()
    {
        auto w = makeWindow(true);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QWidget* bar = control(w.get(), "buttonBar");
        const char* const shown[] = {"closeButton", "saveButton", "managerButton", "phoneExportButton"};
        // The point (5, 5) lies above and left of every button at y = 18, so all buttons start
        // with their normal face.
        QTest::mouseMove(bar, QPoint(5, 5));
        QHash<QString, QImage> normal;
        for (const char* name : shown)
            normal.insert(QLatin1String(name), button(w.get(), name)->grab().toImage());
        // Over each button in turn: it alone shows its hover face, which differs from its
        // normal face; away from the buttons every one shows its normal face again.
        for (const char* over : shown) {
            QToolButton* target = button(w.get(), over);
            QTest::mouseMove(bar, target->geometry().center());
            for (const char* name : shown) {
                const QImage now = button(w.get(), name)->grab().toImage();
                if (qstrcmp(name, over) == 0) {
                    QVERIFY2(now != normal.value(QLatin1String(name)), name);
                    // The picture shown is the program's own drawing of the hover face.
                    const QImage drawn =
                        FaceButton::drawFace(target->text(), target->size(), true, bar->font()).toImage();
                    // The grab is converted to the drawn image's format, so the pixels are
                    // compared rather than the image formats.
                    QVERIFY2(now.convertToFormat(drawn.format()) == drawn, name);
                } else {
                    QVERIFY2(now == normal.value(QLatin1String(name)), name);
                }
            }
            // Moving away must bring back the exact normal pixels, not merely a different image.
            QTest::mouseMove(bar, QPoint(5, 5));
            QVERIFY2(target->grab().toImage() == normal.value(QLatin1String(over)), over);
        }
        // The password face only while locked: over its place an unlocked bar shows the save face.
        QCOMPARE(bar->childAt(230, 30), button(w.get(), "saveButton"));
    }

    void countdownClosesTheWindowAtTheTenthTick()
    {
        // Unlocked with the delay on, the countdown starts at 10 when the window is shown.
        auto w = makeWindow(true, true);
        w->show();
        QCOMPARE(countdownLabel(w.get())->text(), QStringLiteral("10秒后关闭"));
        QVERIFY(countdownTimer(w.get())->isActive());
        for (int i = 1; i <= 9; ++i) {
            w->onCountdownTick();
            // After tick i the label reads 10 − i, so the ninth tick leaves 1 and the window is
            // still visible.
            QCOMPARE(countdownLabel(w.get())->text(), QStringLiteral("%1秒后关闭").arg(10 - i));
            QVERIFY(w->isVisible());
        }
        // The tenth tick hides the window.
        w->onCountdownTick();
        QVERIFY(!w->isVisible());
    }

    void withoutDelayThereIsNoCountdown()
    {
        auto w = makeWindow(true, false);
        w->show();
        QVERIFY(countdownLabel(w.get())->isHidden());
        QVERIFY(!countdownTimer(w.get())->isActive());
    }

    void firstShowWritesAndShowsThePage()
    {
        auto w = makeWindow(true);
        w->show();
        // The page file is written as GBK when the window is first shown. The window's HTML must
        // match that file exactly.
        const QString onDisk = readGbk(ReminderPage::filePath());
        QVERIFY(onDisk.contains(QStringLiteral("今日寿星")));
        QVERIFY(onDisk.contains(QStringLiteral("张三")));
        QVERIFY(onDisk.contains(QStringLiteral("李四")));
        QCOMPARE(w->pageHtml(), onDisk);
        QVERIFY(pageBrowser(w.get())->toPlainText().contains(QStringLiteral("张三")));
        QVERIFY(pageBrowser(w.get())->toPlainText().contains(QStringLiteral("最近生日榜")));
        w->hide();
        // Showing the window again must not rebuild the page: the today list still holds only the
        // person born on June 1.
        w->show(); // built once only
        QCOMPARE(w->lists()->ftoday_list.size(), 1);
    }

    void lockedPageHidesTheDetailsUntilThePasswordIsAccepted()
    {
        auto w = makeWindow(false);
        QList<QString> tried;
        bool accept = false;
        // Records every password tried, and fills in the rows only when accept is set.
        w->setUnlockHandler([&](const QString& password, QList<BirthdayRow>* rows) {
            tried.append(password);
            if (accept)
                *rows = m_rows;
            return accept;
        });
        w->show();
        QVERIFY(pageBrowser(w.get())->toPlainText().contains(QStringLiteral("请输入密码方可查阅详细信息")));
        QVERIFY(!w->pageHtml().contains(QStringLiteral("张三")));

        // With no password scripted, the dialog is cancelled and the handler is never called. The
        // log still shows the password prompt.
        button(w.get(), "passwordButton")->click(); // cancelled: nothing tried
        QVERIFY(tried.isEmpty());
        QCOMPARE(m_dialogs->calls().last().kind, Dialogs::Kind::Password);
        QCOMPARE(m_dialogs->calls().last().text, QStringLiteral("请输入密码："));

        // A wrong password reaches the handler once and is refused. The window stays locked with
        // the password button shown.
        m_dialogs->typePassword(QStringLiteral("wrong"));
        button(w.get(), "passwordButton")->click();
        QCOMPARE(tried, QList<QString>{QStringLiteral("wrong")});
        QVERIFY(!w->pswCookie());
        QVERIFY(!w->pageHtml().contains(QStringLiteral("张三")));
        QVERIFY(!button(w.get(), "passwordButton")->isHidden());

        accept = true;
        m_dialogs->typePassword(QStringLiteral("right"));
        button(w.get(), "passwordButton")->click();
        QVERIFY(w->pswCookie());
        QVERIFY(w->pageHtml().contains(QStringLiteral("张三")));
        QVERIFY(!button(w.get(), "saveButton")->isHidden());
        QVERIFY(button(w.get(), "passwordButton")->isHidden());
    }

    void savingTheRecords_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("written");
        // Filter 1 always appends .ntd, even after a typed .csv. Filter 2 keeps a typed .csv or
        // else appends .CSV in upper case.
        QTest::newRow("csv filter keeps .csv") << "list.csv" << 2 << "list.csv";
        QTest::newRow("csv filter adds .CSV") << "list" << 2 << "list.CSV";
        QTest::newRow("record filter adds .ntd") << "list" << 1 << "list.ntd";
        QTest::newRow("record filter after .csv") << "list.csv" << 1 << "list.csv.ntd";
    }

    void savingTheRecords()
    {
        QFETCH(QString, typed);
        QFETCH(int, filter);
        QFETCH(QString, written);
        auto w = makeWindow(true, true);
        w->show();
        m_dialogs->chooseFile(exportFolder() + QLatin1Char('/') + typed, filter);
        button(w.get(), "saveButton")->click();
        // Saving stops the countdown and hides its label but keeps the window open.
        QVERIFY(!countdownTimer(w.get())->isActive());
        QVERIFY(countdownLabel(w.get())->isHidden());
        QVERIFY(w->isVisible());
        // The save dialog is the second to last call, because a confirmation message follows it.
        const ScriptedDialogs::Call& dialog = m_dialogs->calls().at(m_dialogs->calls().size() - 2);
        QCOMPARE(dialog.kind, Dialogs::Kind::SaveFile);
        QCOMPARE(dialog.text,
                 QStringLiteral("Brivano数据文件|*.ntd|CSV(逗号分隔)(*.csv)|*.csv|所有文件(*.*)|*.*"));
        // The CSV filter is offered first, and the default name starts with the fixed date
        // 2024-06-01.
        QCOMPARE(dialog.file.filterIndex, 2);
        QCOMPARE(dialog.file.fileName, QStringLiteral("2024-06-01-最近生日记录"));
        QCOMPARE(m_dialogs->calls().last().kind, Dialogs::Kind::Information);
        // Exactly one file is written, under the name expected for the chosen filter.
        QCOMPARE(QDir(exportFolder()).entryList(QDir::Files), QStringList{written});
        const QString content = readGbk(exportFolder() + QLatin1Char('/') + written);
        QVERIFY(content.contains(QStringLiteral("张三")));
        QVERIFY(content.contains(QStringLiteral("李四")));
    }

    void anExistingFileIsOnlyReplacedAfterYes()
    {
        auto w = makeWindow(true);
        w->show();
        const QString target = exportFolder() + QStringLiteral("/old.ntd");
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("keep");
        old.close();
        m_dialogs->chooseFile(target, 1);
        // A No answer to the overwrite question leaves the old file's bytes untouched.
        m_dialogs->answer(Dialogs::Answer::No);
        button(w.get(), "saveButton")->click();
        QCOMPARE(m_dialogs->texts().last(),
                 QStringLiteral("你要指定的文件已经存在，可能包含有以前的记录，要覆盖它吗？"));
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("keep"));
        kept.close();

        m_dialogs->chooseFile(target, 1);
        // A Yes answer replaces the file with the records.
        m_dialogs->answer(Dialogs::Answer::Yes);
        button(w.get(), "saveButton")->click();
        QVERIFY(readGbk(target).contains(QStringLiteral("张三")));
    }

    void savingWithNothingBehindThePageWritesNothing()
    {
        auto w = makeWindow(false);
        // The password is accepted but no rows are returned, so nothing is due behind the page.
        w->setUnlockHandler([](const QString&, QList<BirthdayRow>*) { return true; }); // nobody due
        w->show();
        m_dialogs->typePassword(QStringLiteral("pw"));
        button(w.get(), "passwordButton")->click();
        QVERIFY(w->pswCookie());
        // The log is cleared so that only what the save click produces is compared.
        m_dialogs->clear();
        m_dialogs->chooseFile(exportFolder() + QStringLiteral("/x"), 1);
        button(w.get(), "saveButton")->click();
        // The only dialog text is the notice that nothing can be saved, and the folder stays
        // empty.
        QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("当前没有可以保存的生日记录。")});
        QVERIFY(QDir(exportFolder()).isEmpty());
    }

    void phoneNumbersWaitForThePassword()
    {
        // The window is locked with the delay on. The click still stops the countdown but refuses
        // the export with a notice.
        auto w = makeWindow(false, true);
        w->show();
        m_dialogs->chooseFile(exportFolder() + QStringLiteral("/numbers"), 1);
        button(w.get(), "phoneExportButton")->click();
        QVERIFY(!countdownTimer(w.get())->isActive());
        QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("请先输入密码，才能导出电话号码。")});
        QVERIFY(QDir(exportFolder()).isEmpty());
    }

    void phoneNumbersOfTodayAndComing()
    {
        auto w = makeWindow(true);
        w->show();
        m_dialogs->chooseFile(exportFolder() + QStringLiteral("/numbers"), 1);
        button(w.get(), "phoneExportButton")->click();
        const ScriptedDialogs::Call& dialog = m_dialogs->calls().at(0);
        QCOMPARE(dialog.text,
                 QStringLiteral("电话号码TXT文件(*.txt)|*.txt|电话号码CSV(逗号分隔)文件(*.csv)|*.csv"));
        // The TXT filter is preselected. Filter 1 with no extension typed writes numbers.TXT.
        QCOMPARE(dialog.file.filterIndex, 1);
        QCOMPARE(dialog.file.fileName, QStringLiteral("2024-06-01-最近生日电话号码导出"));
        const QString content = readGbk(exportFolder() + QStringLiteral("/numbers.TXT"));
        QVERIFY(content.indexOf(QStringLiteral("13911112222")) >= 0);
        // Today's number comes before the coming person's number.
        QVERIFY(content.indexOf(QStringLiteral("13933334444")) >
                content.indexOf(QStringLiteral("13911112222")));
        QCOMPARE(m_dialogs->calls().last().kind, Dialogs::Kind::Information);
    }

    void aPageThatCannotBeWrittenIsReportedAndTheWindowStays()
    {
        // A plain file at the page folder's path keeps the page folder from being created.
        QFile blocker(ReminderPage::folderPath());
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the page folder belongs
        blocker.close();
        auto w = makeWindow(true);
        w->show();
        // Exactly one error dialog is shown, the browser stays empty and the window stays open.
        QCOMPARE(m_dialogs->calls().size(), 1);
        QCOMPARE(m_dialogs->calls().first().kind, Dialogs::Kind::Error);
        QVERIFY(m_dialogs->texts().first().startsWith(QStringLiteral("无法写入提醒页面文件")));
        QVERIFY(pageBrowser(w.get())->toPlainText().isEmpty());
        QVERIFY(w->isVisible());
    }

    // An error that escapes the core under a button is shown, and the event loop and the
    // window go on: the unlock is the password button's reach into the database, the
    // manager start the manager button's.
    void anErrorUnderAButtonIsShownAndTheLoopGoesOn_data()
    {
        QTest::addColumn<QByteArray>("buttonName");
        QTest::addColumn<bool>("windowStays");
        // An error from the password button leaves the window open. An error from the manager
        // button leaves it closed.
        QTest::newRow("password") << QByteArray("passwordButton") << true;
        QTest::newRow("manager") << QByteArray("managerButton") << false;
    }

    void anErrorUnderAButtonIsShownAndTheLoopGoesOn()
    {
        QFETCH(QByteArray, buttonName);
        QFETCH(bool, windowStays);
        auto w = makeWindow(false);
        // Both handlers throw, so each button's call into the core fails with the same message.
        w->setUnlockHandler([](const QString&, QList<BirthdayRow>*) -> bool {
            throw std::runtime_error("database is locked");
        });
        w->setStartManagerHandler([]() -> bool { throw std::runtime_error("database is locked"); });
        w->show();
        // The log is cleared after showing, so the first call recorded is the password dialog and
        // the last is the error.
        m_dialogs->clear();
        m_dialogs->typePassword(QStringLiteral("pw"));
        // The click is posted to the event loop instead of being made directly, so the error
        // escapes inside the loop. QTRY_VERIFY then waits for the error dialog.
        QTimer::singleShot(0, button(w.get(), buttonName.constData()), &QToolButton::click);
        QTRY_VERIFY(!m_dialogs->calls().isEmpty() && m_dialogs->calls().last().kind == Dialogs::Kind::Error);
        QCOMPARE(m_dialogs->calls().last().text, QStringLiteral("database is locked"));
        QCOMPARE(w->isVisible(), windowStays);
        QVERIFY(!w->pswCookie());
        QVERIFY(!w->pageHtml().contains(QStringLiteral("张三")));
        bool loopWentOn = false;
        // A second zero timer firing shows that the event loop still dispatches after the error.
        QTimer::singleShot(0, [&] { loopWentOn = true; });
        QTRY_VERIFY(loopWentOn);
    }

    void managerButtonStartsTheManagerAndCloses()
    {
        auto w = makeWindow(true, true);
        int started = 0;
        // Counts the calls so that one click starts the manager exactly once.
        w->setStartManagerHandler([&] {
            ++started;
            return true;
        });
        w->show();
        button(w.get(), "managerButton")->click();
        QCOMPARE(started, 1);
        // Starting the manager closes the window and stops its countdown.
        QVERIFY(!w->isVisible());
        QVERIFY(!countdownTimer(w.get())->isActive());
    }

    void placementIsKeptBetweenRuns()
    {
        {
            // The window is destroyed at the end of this scope, after the close button has been
            // clicked with the new size and position.
            auto w = makeWindow(true);
            w->show();
            w->resize(500, 520);
            w->move(40, 50);
            button(w.get(), "closeButton")->click();
        }
        auto again = makeWindow(true);
        // The saved size is restored when the window is built, before it is shown.
        QCOMPARE(again->size(), QSize(500, 520));
        again->show();
        // The close button keeps a 12-pixel right margin: 500 − 77 − 12 = 411.
        QCOMPARE(button(again.get(), "closeButton")->x(), 500 - 77 - 12);
    }
};

BRIVANO_QTEST_MAIN(TNVKNotifyFTest)
#include "TNVKNotifyFTest.moc"
