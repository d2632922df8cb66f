/*
 * Builds the batch window's table by copying every record of a TADOQuery into Row values, then
 * serves them as a nine-column check table. reload walks the query with its AfterScroll handler
 * detached and puts the cursor back afterwards, so no scroll handler sees the walk. setToday must
 * come before reload for the age texts to use new years. After reload the rows no longer follow
 * the query: ticks set through setChecked live only in m_rows, and bookmarkAt and iidAt map a row
 * back to its record.
 */
#include "manager/MultiSelectModel.h"

#include "common/database/BirthdayRowReader.h"
#include "common/database/TADOQuery.h"
#include "manager/RecordTexts.h"

#include <QHash>
#include <utility>

void MultiSelectModel::reload(TADOQuery& query, const std::vector<std::int64_t>& order)
{
    // The reset covers the whole rebuild; a closed or empty query leaves no rows.
    beginResetModel();
    m_rows.clear();
    if (query.Active() && !query.IsEmpty()) {
        // Detached for the walk and given back at the end.
        auto scrollEvent = std::exchange(query.AfterScroll, nullptr);
        // A negative bookmark means there was no current record; the cursor is then left where the
        // walk ended.
        const TADOQuery::TBookmark current = query.GetBookmark();
        const BirthdayRowReader reader(query);
        // An absent year or day shows as an empty cell.
        auto decimal = [](const std::optional<int>& v) { return v ? QString::number(*v) : QString(); };
        std::vector<Row> rows;
        rows.reserve(static_cast<size_t>(query.RecordCount()));
        for (query.First(); !query.Eof(); query.Next()) {
            const BirthdayRow person = reader.read();
            Row r;
            r.bookmark = query.GetBookmark();
            r.iid = person.iid;
            r.checked = person.ticked;
            r.name = person.name;
            r.year = decimal(person.year);
            r.day = decimal(person.day);
            r.calendar = RecordTexts::calendarText(person.gregorian);
            // Month and age as the main grid draws them (a leap month as "闰4", the age
            // counted from this year), not the stored numbers.
            if (person.month)
                r.month = RecordTexts::monthText(*person.month);
            if (person.year)
                r.age = RecordTexts::ageText(*person.year, person.gregorian, m_todayYear, m_todayLunarYear);
            r.phone = person.telNum1;
            rows.push_back(std::move(r));
        }
        if (current >= 0)
            query.GotoBookmark(current);
        query.AfterScroll = std::move(scrollEvent);
        // The given order is used only when it has one bookmark per row. Rows are looked up
        // through a bookmark-to-index map.
        if (order.size() == rows.size()) {
            QHash<std::int64_t, size_t> at;
            for (size_t i = 0; i < rows.size(); ++i)
                at.insert(rows[i].bookmark, i);
            m_rows.reserve(rows.size());
            for (const std::int64_t b : order) {
                const auto found = at.constFind(b);
                // Bookmarks not found are skipped, so a stale list yields fewer rows than were
                // read.
                if (found != at.constEnd())
                    m_rows.push_back(rows[found.value()]);
            }
        }
        // A count mismatch, including an empty order, falls back to the query's own order.
        if (m_rows.size() != rows.size())
            m_rows = std::move(rows);
    }
    endResetModel();
}

void MultiSelectModel::setToday(int gregorianYear, int lunarYear)
{
    m_todayYear = gregorianYear;
    m_todayLunarYear = lunarYear;
}

void MultiSelectModel::setChecked(int row, bool checked)
{
    if (row < 0 || row >= rowCount())
        return;
    // Only the model's copy changes. dataChanged covers just the check cell, for the check state
    // role.
    m_rows[static_cast<size_t>(row)].checked = checked;
    emit dataChanged(index(row, ColCheck), index(row, ColCheck), {Qt::CheckStateRole});
}

std::int64_t MultiSelectModel::bookmarkAt(int row) const
{
    // Outside the rows, this gives -1, the same value as a Row without a bookmark; iidAt gives 0.
    return row >= 0 && row < rowCount() ? m_rows[static_cast<size_t>(row)].bookmark : -1;
}

qint64 MultiSelectModel::iidAt(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[static_cast<size_t>(row)].iid : 0;
}

bool MultiSelectModel::checkedAt(int row) const
{
    return row >= 0 && row < rowCount() && m_rows[static_cast<size_t>(row)].checked;
}

int MultiSelectModel::checkedCount() const
{
    int n = 0;
    for (const Row& r : m_rows)
        n += r.checked ? 1 : 0;
    return n;
}

int MultiSelectModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int MultiSelectModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MultiSelectModel::data(const QModelIndex& index, int role) const
{
    // Invalid indexes and indexes with a valid parent give no data.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const Row& r = m_rows[static_cast<size_t>(index.row())];
    if (role == Qt::CheckStateRole && index.column() == ColCheck)
        return r.checked ? Qt::Checked : Qt::Unchecked;
    // Only the display role has text. ColBirth has no case, so that column shows empty.
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case ColName:
        return r.name;
    case ColYear:
        return r.year;
    case ColMonth:
        return r.month;
    case ColDay:
        return r.day;
    case ColCalendar:
        return r.calendar;
    case ColAge:
        return r.age;
    case ColPhone:
        return r.phone;
    default:
        return QVariant();
    }
}

QVariant MultiSelectModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Nine titles, one per Column value in order, including 生日 for ColBirth.
    static const char16_t* const titles[ColumnCount] = {u"选择", u"姓名",     u"生日",     u"年",      u"月",
                                                        u"日",   u"提醒方式", u"今年年龄", u"手机号码"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf16(titles[section]) : QVariant();
}

Qt::ItemFlags MultiSelectModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only the check column is user-checkable.
    if (index.column() == ColCheck)
        f |= Qt::ItemIsUserCheckable;
    return f;
}
