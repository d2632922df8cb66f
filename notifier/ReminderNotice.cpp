#include "notifier/ReminderNotice.h"

namespace {

QString firstNames(const QList<tlistiteminfo>& items)
{
    QStringList names;
    for (const tlistiteminfo& item : items) {
        if (names.size() == ReminderNotice::kNamesShown)
            break;
        names.append(item.fname.toHtmlEscaped()); // bodies may be read as markup
    }
    QString text = names.join(QStringLiteral("、"));
    if (items.size() > ReminderNotice::kNamesShown)
        text += QStringLiteral("等");
    return text;
}

} // namespace

ReminderNotice ReminderNotice::of(const ReminderLists& lists, bool locked)
{
    ReminderNotice notice;
    // Today's people are the news; otherwise everyone on the page, missed ones first as
    // they stand on it.
    QList<tlistiteminfo> shown = lists.ftoday_list;
    if (!shown.isEmpty()) {
        notice.summary = QStringLiteral("今天有%1人过生日").arg(shown.size());
    } else {
        shown = lists.fmissed_list + lists.frecent_list;
        if (shown.isEmpty())
            return notice;
        notice.summary = QStringLiteral("最近有%1人过生日").arg(shown.size());
    }
    if (!locked)
        notice.body = firstNames(shown);
    return notice;
}
