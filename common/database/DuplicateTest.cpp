/*
 * Decides whether two person records describe the same person and, if so, whether every compared
 * field also matches, giving 0, 1 or 2. A person matches on name plus card or first phone, or on
 * birth date plus name or first phone. The first phone and the card count as equal only when at
 * least one side is non-blank, so two blank cards never tie two people together. Points go through
 * samePoints.
 */
#include "common/database/DuplicateTest.h"

namespace {

// Blank or whitespace-only points count as "0", so "" and " 0 " match; the comparison is textual,
// so "5" and "05" do not.
bool samePoints(const QString& a, const QString& b)
{
    auto normal = [](const QString& s) {
        const QString t = s.trimmed();
        return t.isEmpty() ? QStringLiteral("0") : t;
    };
    return normal(a) == normal(b);
}

} // namespace

int DuplicateTest(const TPersonInfoRecord& stored, const TPersonInfoRecord& incoming)
{
    const bool namesEqual = stored.FName.trimmed() == incoming.FName.trimmed();
    const bool datesEqual = stored.BYear == incoming.BYear && stored.BMonth == incoming.BMonth &&
                            stored.BDay == incoming.BDay && stored.FGregorian == incoming.FGregorian;
    const QString phoneA = stored.TelNum1.trimmed(), phoneB = incoming.TelNum1.trimmed();
    const bool phonesBothEmpty = phoneA.isEmpty() && phoneB.isEmpty();
    const bool phonesEqual = !phonesBothEmpty && phoneA == phoneB;
    const bool cardsBothEmpty = stored.cardnum.trimmed().isEmpty() && incoming.cardnum.trimmed().isEmpty();
    const bool cardsEqual = !cardsBothEmpty && stored.cardnum == incoming.cardnum;

    // Example: same name, blank phones and cards, different birth dates: the name clause needs a
    // card or phone match and the date clause fails, so the result is 0.
    const bool samePerson =
        (namesEqual && (cardsEqual || phonesEqual)) || (datesEqual && (namesEqual || phonesEqual));
    if (!samePerson)
        return 0;
    const bool identical = namesEqual && datesEqual && (phonesEqual || phonesBothEmpty) &&
                           (cardsEqual || cardsBothEmpty) &&
                           stored.FCaption.trimmed() == incoming.FCaption.trimmed() &&
                           stored.TelNum2.trimmed() == incoming.TelNum2.trimmed() &&
                           stored.EMail2.trimmed() == incoming.EMail2.trimmed() &&
                           samePoints(stored.accountvalue, incoming.accountvalue);
    return identical ? 1 : 2;
}
