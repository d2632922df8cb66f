/*
 * Checks how missed birthdays enter the reminder window, with the clock fixed at 2024-06-06. The
 * window gets one person due today and a missed list built from three people over the range June 2
 * to June 5. It is then shown either unlocked, or locked and later unlocked through the scripted
 * password dialog. The page's HTML and the window's lists are inspected after each step.
 */
#include "QtTestMain.h"
#include "ReminderWindowControls.h"
#include "TestHome.h"
#include "common/dialogs/Dialogs.h"
#include "common/settings/TAppSettings.h"
#include "notifier/TNVKNotifyF.h"
#include "platform/Clock.h"

#include <memory>

namespace {

// Builds a Gregorian row born in 1980 with only a name and a month and day.
BirthdayRow person(const QString& name, int month, int day)
{
    BirthdayRow row;
    row.name = name;
    row.year = 1980;
    row.month = month;
    row.day = day;
    row.gregorian = true;
    return row;
}

} // namespace

// The missed birthdays in the reminder window: counted while locked, listed once unlocked.
class TNVKNotifyFMissedTest : public QtTestCase
{
    Q_OBJECT

private:
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<TAppSettings> m_settings;
    std::unique_ptr<ScriptedDialogs> m_dialogs;

    std::unique_ptr<TNVKNotifyF> makeWindow(bool unlocked)
    {
        auto window = std::make_unique<TNVKNotifyF>(*m_settings);
        window->setPswCookie(unlocked);
        // The person on June 6 is due on the fixed date. The missed list is built separately from
        // the startup rows.
        window->setStartupRows({person(QStringLiteral("今天的人"), 6, 6)});
        // Only June 2 and June 4 fall within June 2 to June 5, so the June 20 person is left out
        // and the missed list holds two rows.
        window->setMissedList(ReminderLists::missedList({person(QStringLiteral("错过甲"), 6, 2),
                                                         person(QStringLiteral("错过乙"), 6, 4),
                                                         person(QStringLiteral("不在其中"), 6, 20)},
                                                        MissedDays{QDate(2024, 6, 2), QDate(2024, 6, 5)}));
        return window;
    }

    void initTestFunction() override
    {
        m_home = std::make_unique<TestHome>();
        m_settings = std::make_unique<TAppSettings>();
        m_dialogs = std::make_unique<ScriptedDialogs>();
        // June 6 is the day after the missed range ends, so June 2 lies 4 days back.
        Clock::setNow(QDateTime(QDate(2024, 6, 6), QTime(8, 0)));
    }

private slots:
    void cleanup()
    {
        Clock::setNow(QDateTime());
        m_dialogs.reset();
        m_settings.reset();
        m_home.reset();
    }

    void theMissedLeadTheUnlockedPage()
    {
        auto w = makeWindow(true);
        w->show();
        const QString page = w->pageHtml();
        // The heading for missed birthdays must come before today's person on the page.
        const qsizetype missedAt = page.indexOf(QStringLiteral("错过的生日"));
        QVERIFY(missedAt >= 0);
        QVERIFY(missedAt < page.indexOf(QStringLiteral("今天的人")));
        QVERIFY(page.indexOf(QStringLiteral("错过甲")) < page.indexOf(QStringLiteral("错过乙")));
        // This is the June 2 entry, 4 days before June 6.
        QVERIFY(page.contains(QStringLiteral("－已过4天")));
        QVERIFY(!page.contains(QStringLiteral("不在其中")));
        QCOMPARE(w->lists()->fmissed_list.size(), 2);
    }

    void lockedTheyAreCountedAndUnlockedListed()
    {
        auto w = makeWindow(false);
        // The password finds nobody due any more: the missed still make a page.
        w->setUnlockHandler([](const QString&, QList<BirthdayRow>*) { return true; });
        w->show();
        // While locked, the page gives only the count of 2, in this exact HTML form, and shows no
        // names.
        QVERIFY(w->pageHtml().contains(QStringLiteral("一共</span><span lang=EN-US>2</span>")));
        QVERIFY(!w->pageHtml().contains(QStringLiteral("错过甲")));
        m_dialogs->typePassword(QStringLiteral("pw"));
        button(w.get(), "passwordButton")->click();
        // After the password is accepted, the window is unlocked and the missed names replace the
        // prompt to enter a password.
        QVERIFY(w->pswCookie());
        QVERIFY(w->pageHtml().contains(QStringLiteral("错过甲")));
        QVERIFY(w->pageHtml().contains(QStringLiteral("错过乙")));
        QVERIFY(!w->pageHtml().contains(QStringLiteral("请输入密码方可查阅详细信息")));
    }
};

BRIVANO_QTEST_MAIN(TNVKNotifyFMissedTest)
#include "TNVKNotifyFMissedTest.moc"
