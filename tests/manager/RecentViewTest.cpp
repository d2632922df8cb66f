// The manager's recent view ("最近生日") shows exactly the people the reminder would name.

#include "ManagerControls.h"
#include "ManagerDesk.h"
#include "ManagerTestDb.h"
#include "QtTestMain.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/settings/TAppSettings.h"
#include "manager/RecordGridModel.h"
#include "manager/TMainF.h"
#include "platform/Clock.h"

#include <QSet>
#include <QTemporaryDir>
#include <memory>

namespace {

const QList<PersonRow> kPeople = {
    Person(QStringLiteral("闰四月初十"), 1990, -4, 10, false),
    Person(QStringLiteral("四月初十"), 1990, 4, 10, false),
    Person(QStringLiteral("闰四月三十"), 1990, -4, 30, false),
    Person(QStringLiteral("二月廿九"), 1988, 2, 29, true),
    Person(QStringLiteral("五月十七"), 1990, 5, 17, true),
    Person(QStringLiteral("六月十五"), 1990, 6, 15, true),
};

QSet<QString> recentViewOn(const QDate& today)
{
    Clock::setNow(QDateTime(today, QTime(9, 0)));
    ManagerDesk desk(kPeople);
    if (!desk.open())
        return {QStringLiteral("<not opened>")};
    const TMainF& window = *desk.window;
    namedAction(window, "actionShowRecent")->trigger();
    QSet<QString> names;
    for (int r = 0; r < window.gridModel()->rowCount(); ++r)
        names.insert(window.gridModel()->cellText(r, ColName));
    return names;
}

} // namespace

class RecentViewTest : public QtTestCase
{
    Q_OBJECT

private slots:
    void cleanup() { Clock::setNow(QDateTime()); }

    void showsExactlyTheDuePeople_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("due");
        // Lunar 2024/4/8, a year without a leap fourth month: both day-10 people are kept on
        // 四月初十 (2024-05-17), as is the Gregorian 17 May.
        QTest::newRow("leap month kept in the ordinary month")
            << QDate(2024, 5, 15)
            << QStringList{QStringLiteral("闰四月初十"), QStringLiteral("四月初十"),
                           QStringLiteral("五月十七")};
        // Lunar 2026/4/28, no leap month: this year's day 10 has passed, the day-30 people are
        // kept on the last day of the fourth month, 15 June is two days off.
        QTest::newRow("past the day at the turn of the month")
            << QDate(2026, 6, 13) << QStringList{QStringLiteral("闰四月三十"), QStringLiteral("六月十五")};
        // 2020's leap fourth month has 29 days: day 30 is kept on 闰四月廿九 (2020-06-20).
        QTest::newRow("day 30 of a short leap month")
            << QDate(2020, 6, 18) << QStringList{QStringLiteral("闰四月三十")};
        QTest::newRow("29 February in a common year")
            << QDate(2023, 2, 25) << QStringList{QStringLiteral("二月廿九")};
    }

    void showsExactlyTheDuePeople()
    {
        QFETCH(QDate, today);
        QFETCH(QStringList, due);
        QCOMPARE(recentViewOn(today), QSet<QString>(due.cbegin(), due.cend()));
    }
};

BRIVANO_QTEST_MAIN(RecentViewTest)
#include "RecentViewTest.moc"
