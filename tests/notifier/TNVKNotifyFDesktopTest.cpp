/*
 * Desktop-facing checks of the reminder window, run against a fresh test home, settings and
 * scripted dialogs for each test, with the clock fixed at 08:00 on 2024-06-01. Every test builds
 * its window through makeWindow, which sets the delay setting, unlocks the window and loads people
 * due that day. It then drives the window through its buttons, keys and countdown ticks. The
 * scripted dialogs record each call, and the results are read from that log.
 */
#include "QtTestMain.h"
#include "ReminderWindowControls.h"
#include "TestHome.h"
#include "common/dialogs/Dialogs.h"
#include "common/settings/TAppSettings.h"
#include "notifier/TNVKNotifyF.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>
#include <memory>

// The reminder window as a desktop user meets it: what the bar shows, how the page scrolls,
// the keyboard, and where its save dialogs start.
class TNVKNotifyFDesktopTest : public QtTestCase
{
    Q_OBJECT

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TAppSettings> m_settings;
    std::unique_ptr<ScriptedDialogs> m_dialogs;

    // Everyone is born on June 1, the fixed clock's date, so all rows are due today. Names count
    // from 1, and phone numbers pad the index to four digits, so i = 7 gives 13911110007.
    static QList<BirthdayRow> peopleToday(int count)
    {
        QList<BirthdayRow> rows;
        for (int i = 0; i < count; ++i) {
            BirthdayRow row;
            row.name = QStringLiteral("客户%1").arg(i + 1);
            row.year = 1980;
            row.month = 6;
            row.day = 1;
            row.gregorian = true;
            row.telNum1 = QStringLiteral("1391111%1").arg(i, 4, 10, QLatin1Char('0'));
            rows.append(row);
        }
        return rows;
    }

    std::unique_ptr<TNVKNotifyF> makeWindow(int people = 2, bool delay = false)
    {
        // The delay flag is written into the settings before the window is built from them, so it
        // decides whether this window runs a countdown.
        m_settings->DelayShowNotify = delay;
        auto window = std::make_unique<TNVKNotifyF>(*m_settings);
        window->setPswCookie(true);
        window->setStartupRows(peopleToday(people));
        return window;
    }

    QString folder(const QString& name) const { return m_home->path() + QLatin1Char('/') + name; }

    // The starting folder of the last save dialog.
    QString lastDialogFolder() const
    {
        // Walks the call log from the newest call back and takes the first save-file call, so
        // earlier dialogs of other kinds in between are skipped.
        for (auto it = m_dialogs->calls().crbegin(); it != m_dialogs->calls().crend(); ++it)
            if (it->kind == Dialogs::Kind::SaveFile)
                return it->file.folder;
        // This placeholder can never equal a real folder, so a comparison fails with a readable
        // value when no save dialog was opened.
        return QStringLiteral("<no save dialog>");
    }

    // The mean lightness of a few rows of the bar's middle column.
    static double lightness(const QImage& image, int fromRow, int toRow)
    {
        // Samples only the pixel column at width / 2 over rows [fromRow, toRow) and divides by the
        // row count, so fromRow must be less than toRow.
        double sum = 0;
        for (int y = fromRow; y < toRow; ++y)
            sum += QColor(image.pixel(image.width() / 2, y)).lightnessF();
        return sum / (toRow - fromRow);
    }

private:
    void initTestFunction() override
    {
        m_home = std::make_unique<TestHome>();
        m_settings = std::make_unique<TAppSettings>();
        m_dialogs = std::make_unique<ScriptedDialogs>();
        // Each test starts on 2024-06-01 at 08:00, the same date the generated birthdays fall on.
        Clock::setNow(QDateTime(QDate(2024, 6, 1), QTime(8, 0)));
    }

private slots:
    void cleanup()
    {
        // A null date-time returns the clock to real time. The members are then released in the
        // reverse of their creation order.
        Clock::setNow(QDateTime());
        m_dialogs.reset();
        m_settings.reset();
        m_home.reset();
    }

    void countdownIsClearOfEveryButton_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("design size") << QSize(405, 466);
        QTest::newRow("widened") << QSize(620, 500);
    }

    void countdownIsClearOfEveryButton()
    {
        QFETCH(QSize, size);
        // Runs with the delay on, so the countdown label is shown and ticking.
        auto w = makeWindow(2, true);
        w->show();
        w->resize(size);
        // Each pass checks the layout and then ticks once. The first pass checks the label at 10,
        // the second at 9, and after two ticks it reads 8.
        for (int tick = 0; tick < 2; ++tick) {
            const QRect label = countdownLabel(w.get())->geometry();
            QVERIFY(!countdownLabel(w.get())->isHidden());
            // The label must lie wholly inside the button bar. On failure, its geometry is
            // printed.
            QVERIFY2(control(w.get(), "buttonBar")->rect().contains(label),
                     qPrintable(QStringLiteral("label %1,%2 %3x%4")
                                    .arg(label.x())
                                    .arg(label.y())
                                    .arg(label.width())
                                    .arg(label.height())));
            for (const QToolButton* face :
                 {button(w.get(), "closeButton"), button(w.get(), "saveButton"),
                  button(w.get(), "managerButton"), button(w.get(), "phoneExportButton")})
                QVERIFY2(!label.intersects(face->geometry()), qPrintable(face->text()));
            // The label must be wide enough for its whole text and at least as tall as the font's
            // ascent, so the text is not clipped.
            const QFontMetrics metrics(countdownLabel(w.get())->font());
            QVERIFY(label.width() >= metrics.horizontalAdvance(countdownLabel(w.get())->text()));
            QVERIFY(label.height() >= metrics.ascent());
            w->onCountdownTick(); // "9秒后关闭" keeps its place too
        }
        QCOMPARE(countdownLabel(w.get())->text(), QStringLiteral("8秒后关闭"));
    }

    void scrollThumbFollowsThePage()
    {
        // Thirty people make the page taller than the browser, so the scrollbar has a range to
        // move through.
        auto w = makeWindow(30);
        w->show();
        QScrollBar* bar = pageBrowser(w.get())->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // Rows just inside the arrows: the thumb's place at the top and at the end of the page.
        const int h = bar->height();
        // The bands from row 20 to 30 and from h − 30 to h − 20 sit just inside the arrow buttons,
        // where the thumb rests at either end.
        const auto topRows = [&](const QImage& i) { return lightness(i, 20, 30); };
        const auto bottomRows = [&](const QImage& i) { return lightness(i, h - 30, h - 20); };

        bar->setValue(0);
        const QImage atTop = bar->grab().toImage();
        // At the top, the upper band must be darker than the lower band by more than 0.1
        // lightness, which shows that the thumb is drawn there.
        QVERIFY2(topRows(atTop) < bottomRows(atTop) - 0.1,
                 qPrintable(QStringLiteral("%1 %2").arg(topRows(atTop)).arg(bottomRows(atTop))));
        bar->setValue(bar->maximum());
        const QImage atEnd = bar->grab().toImage();
        QVERIFY(bottomRows(atEnd) < topRows(atEnd) - 0.1);
    }

    void escapeClosesTheWindow()
    {
        // The delay is on so the test can also show that Escape stops the running countdown.
        auto w = makeWindow(2, true);
        w->show();
        pageBrowser(w.get())->setFocus();
        QTest::keyClick(pageBrowser(w.get()), Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        QVERIFY(!countdownTimer(w.get())->isActive());

        // A second window without delay shows that only Escape closes the window. Here the A key
        // goes to the window itself.
        auto again = makeWindow(2);
        again->show();
        QTest::keyClick(again.get(), Qt::Key_A); // other keys leave it open
        QVERIFY(again->isVisible());
    }

    void exportsStartInTheDocumentsFolderThenInTheLastOneUsed()
    {
        // Both folders must exist, because a remembered folder that has been removed is no longer
        // used.
        QVERIFY(QDir().mkpath(folder(QStringLiteral("Documents"))));
        QVERIFY(QDir().mkpath(folder(QStringLiteral("out"))));
        auto w = makeWindow();
        w->show();

        // No file is scripted, so the dialog is cancelled and the next dialog still starts in
        // Documents.
        button(w.get(), "saveButton")->click(); // cancelled: nothing is remembered
        QCOMPARE(lastDialogFolder(), folder(QStringLiteral("Documents")));
        button(w.get(), "phoneExportButton")->click();
        QCOMPARE(lastDialogFolder(), folder(QStringLiteral("Documents")));

        // Filter 2 with a name ending in .csv writes list.csv into the out folder.
        m_dialogs->chooseFile(folder(QStringLiteral("out/list.csv")), 2);
        button(w.get(), "saveButton")->click();
        QVERIFY(QFile::exists(folder(QStringLiteral("out/list.csv"))));
        button(w.get(), "phoneExportButton")->click(); // the phone numbers follow the records' folder
        QCOMPARE(lastDialogFolder(), folder(QStringLiteral("out")));

        // Kept in the settings hive for the next run.
        QFile hive(m_home->configHome() + QStringLiteral("/brivano/HKEY_CURRENT_USER.reg"));
        // The remembered folder is stored in the settings hive file under the test home's config
        // folder.
        QVERIFY(hive.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(hive.readAll()).contains(folder(QStringLiteral("out"))));
        w.reset();
        // A new window reads the folder from the settings, so the remembered choice outlives the
        // first window.
        auto next = makeWindow();
        next->show();
        button(next.get(), "saveButton")->click();
        QCOMPARE(lastDialogFolder(), folder(QStringLiteral("out")));

        // A remembered folder that is gone no longer counts.
        QVERIFY(QDir(folder(QStringLiteral("out"))).removeRecursively());
        // After out is deleted, the same window falls back to Documents.
        button(next.get(), "saveButton")->click();
        QCOMPARE(lastDialogFolder(), folder(QStringLiteral("Documents")));
    }

    void withoutADocumentsFolderExportsStartAtHome()
    {
        // The test home has no Documents folder, so the dialog starts at the home path and not
        // next to the executable.
        auto w = makeWindow();
        w->show();
        button(w.get(), "phoneExportButton")->click();
        QCOMPARE(lastDialogFolder(), m_home->path());
        QVERIFY(lastDialogFolder() != QCoreApplication::applicationDirPath());
    }
};

BRIVANO_QTEST_MAIN(TNVKNotifyFDesktopTest)
#include "TNVKNotifyFDesktopTest.moc"
