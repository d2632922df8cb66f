/*
 * Guesses a sex from the characters of a person's name and writes the guesses into the rows of the
 * record query. ofName tests the male character set before the female one, so a name holding both
 * gets "男". GuessAll walks the query from its first row. It edits and posts only rows whose guess
 * is non-empty and differs from the stored value, and it keeps the data module's scroll and cancel
 * handlers out of the way while it works.
 */
#include "manager/SexGuess.h"

#include "common/database/EDatabaseError.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/records/BirthdayColumns.h"

#include <utility>

namespace {

// True as soon as any one character of the set appears anywhere in the name; an empty set or an
// empty name gives false.
bool holdsAnyOf(const QString& name, QStringView characters)
{
    for (const QChar c : characters) {
        if (name.contains(c))
            return true;
    }
    return false;
}

} // namespace

namespace SexGuess {

QString ofName(const QString& name)
{
    if (holdsAnyOf(name, u"强力帅武东晖程俊军鲲昆"))
        return QStringLiteral("男");
    if (holdsAnyOf(name, u"莉丽丹花美婷凤英菲蕾冰慧惠雅娜"))
        return QStringLiteral("女");
    return QString();
}

int GuessAll(TDM1& dm, QObject* owner)
{
    using namespace BirthdayColumns;
    TADOQuery& q = dm.RecordQuery;
    // An inactive or empty query changes nothing, and the query is not moved.
    if (!q.Active() || q.IsEmpty())
        return 0;
    int changed = 0;
    // The handler is taken out here and put back after the loop, both on success and after a
    // database error.
    const TTableScrlEvent scrolled = std::exchange(dm.OnTableScroll, nullptr);
    try {
        for (q.First(); !q.Eof(); q.Next()) {
            const QString sex = ofName(q.FieldByName(QString(FName)).AsString());
            if (sex.isEmpty() || sex == q.FieldByName(QString(EMail2)).AsString())
                continue;
            q.Edit();
            q.FieldByName(QString(EMail2)).SetAsString(sex);
            q.Post();
            ++changed;
        }
    } catch (const EDatabaseError& e) {
        // The before-cancel handler is cleared so that cancelling the failed edit puts no save
        // question. Rows posted before the failure keep their change.
        const TBeforeCancelEvent ask = std::exchange(dm.OnBeforeCancel, nullptr);
        q.Cancel();
        dm.OnBeforeCancel = ask;
        Dialogs::instance().message(Dialogs::Kind::Error, QStringLiteral("数据库操作失败：") + e.Message(),
                                    QString(), owner);
    }
    dm.OnTableScroll = scrolled;
    q.First();
    return changed;
}

} // namespace SexGuess
