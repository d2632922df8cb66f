/*
 * Adds `people` rows to BirthDay in one transaction, in index order. Rows below `due` get today's
 * Gregorian month and day. After that, each index divisible by five gets a lunar date, and every
 * other index gets a Gregorian date 40 to 319 days after today. Names, years, phones and remarks
 * come from the index alone, so repeated calls differ only in the dates.
 */
#include "DuePopulation.h"

#include "common/database/TADOConnection.h"
#include "common/services/Lunar.h"

#include <QDate>

void FillDuePopulation(TADOConnection& db, int people, int due)
{
    const QDate today = QDate::currentDate();
    const LunarDate lunar = LunarOfDate(today);
    db.BeginTrans();
    const QString insert =
        QStringLiteral("INSERT INTO BirthDay (FName, BYear, BMonth, BDay, FGregorian, TelNum1, "
                       "FCaption) VALUES (:n, :y, :m, :d, :g, :t, :c)");
    for (int i = 0; i < people; ++i) {
        int month = 0;
        int day = 0;
        bool gregorian = true;
        if (i < due) {
            month = today.month();
            day = today.day();
        } else if (i % 5 == 0) {
            gregorian = false;
            // Example: lunar month 11 and i = 5 give (11 + 2 + 5) % 12 + 1 = 7.
            month = (lunar.month + 2 + i % 8) % 12 + 1; // two to nine lunar months away
            day = 1 + i % 28;
        } else {
            const QDate other = today.addDays(40 + i % 280);
            month = other.month();
            day = other.day();
        }
        db.Execute(insert, {{QStringLiteral("n"), QStringLiteral("人%1").arg(i)},
                            {QStringLiteral("y"), 1950 + i % 60},
                            {QStringLiteral("m"), month},
                            {QStringLiteral("d"), day},
                            {QStringLiteral("g"), gregorian ? -1 : 0},
                            {QStringLiteral("t"), QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'))},
                            {QStringLiteral("c"), QStringLiteral("备注%1").arg(i)}});
    }
    db.CommitTrans();
}
