/*
 * Keeps a snapshot of the query's rows in m_rows, in the query's order, plus a sorted list of
 * indexes into it in m_view, which is what the view sees. m_byBookmark finds a row's index from
 * its bookmark and is rebuilt whenever those indexes shift. m_keys holds per-column collation
 * keys, each column either complete for every row or empty. reload fills all of these from the
 * query and sorts; refreshCurrentRow and removeBookmark change one row in place, and sortBy
 * reorders m_view while moving persistent indexes along.
 */
#include "manager/RecordGridModel.h"

#include "common/database/BirthdayRowReader.h"
#include "common/database/TADOQuery.h"
#include "manager/RecordTexts.h"

#include <QLocale>
#include <algorithm>
#include <utility>

namespace {
// Bound for stored months, small enough that doubling it in monthOrder stays within int.
constexpr int kMonthLimit = 1 << 20;
}

RecordGridModel::RecordGridModel(QObject* parent)
    : QAbstractTableModel(parent), m_collator(QLocale(QLocale::Chinese, QLocale::China))
{
    // With numeric mode off, digit runs compare character by character, so "10" sorts before "9".
    m_collator.setNumericMode(false);
}

void RecordGridModel::setToday(int gregorianYear, int lunarYear)
{
    m_todayYear = gregorianYear;
    m_todayLunarYear = lunarYear;
    // With no rows, index(rowCount() - 1, ...) would be invalid, so the signal is skipped; only
    // the age column depends on these years.
    if (!m_view.empty())
        emit dataChanged(index(0, ColAge), index(rowCount() - 1, ColAge));
}

RecordGridModel::Row RecordGridModel::readRow(TADOQuery& query, const BirthdayRowReader& reader)
{
    Row row;
    row.bookmark = query.GetBookmark();
    row.person = reader.read();
    // pointsIsNumber is false for empty or non-numeric text, which lessThan places before every
    // number.
    row.pointsValue = row.person.accountValue.toLongLong(&row.pointsIsNumber);
    return row;
}

bool RecordGridModel::reload(TADOQuery& query)
{
    const TDataSetState state = query.State();
    // While a record is being edited or inserted, the grid is left as it was and the caller learns
    // this from false.
    if (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert)
        return false;
    beginResetModel();
    m_rows.clear();
    // Keys are dropped for every column; applySort rebuilds only the sort column's, and ensureKeys
    // builds the others when they are needed.
    for (auto& keys : m_keys)
        keys.clear();
    if (query.Active() && !query.IsEmpty()) {
        // Walk the rows with the scroll event silenced; the window must not refill its
        // panel for every row, and the visible cursor goes back where it was.
        auto scrollEvent = std::exchange(query.AfterScroll, nullptr);
        const TADOQuery::TBookmark current = query.GetBookmark();
        const BirthdayRowReader reader(query);
        m_rows.reserve(static_cast<size_t>(query.RecordCount()));
        for (query.First(); !query.Eof(); query.Next())
            m_rows.push_back(readRow(query, reader));
        // A negative bookmark means there was no current row to return to.
        if (current >= 0)
            query.GotoBookmark(current);
        query.AfterScroll = std::move(scrollEvent);
    }
    // m_view starts as the identity map 0, 1, 2, ... before applySort reorders it.
    m_view.resize(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_view[i] = static_cast<int>(i);
    rebuildLookup();
    applySort();
    endResetModel();
    return true;
}

void RecordGridModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_view.clear();
    m_byBookmark.clear();
    for (auto& keys : m_keys)
        keys.clear();
    endResetModel();
}

void RecordGridModel::refreshCurrentRow(TADOQuery& query)
{
    if (!query.Active() || query.IsEmpty())
        return;
    Row row = readRow(query, BirthdayRowReader(query));
    // An existing record is found by its bookmark; a new record's bookmark is not yet in
    // m_byBookmark.
    const auto found = m_byBookmark.constFind(row.bookmark);
    if (found != m_byBookmark.constEnd()) {
        const int i = found.value();
        m_rows[static_cast<size_t>(i)] = std::move(row);
        for (int c = 0; c < RecordColumnCount; ++c) {
            auto& keys = m_keys[c];
            // Only columns whose keys were already built are updated, keeping each column
            // all-or-nothing.
            if (!keys.empty())
                keys[static_cast<size_t>(i)] = m_collator.sortKey(textOf(m_rows[static_cast<size_t>(i)], c));
        }
        // The row keeps its place until the next sort, as a sorted record set does.
        const int viewRow = rowOfBookmark(m_rows[static_cast<size_t>(i)].bookmark);
        emit dataChanged(index(viewRow, 0), index(viewRow, RecordColumnCount - 1));
        return;
    }
    const int i = static_cast<int>(m_rows.size());
    m_rows.push_back(std::move(row));
    // A column's keys are either all there or none; an empty grid has none yet, and its
    // first row must get them too, or the next insert compares keys that do not exist.
    for (int c = 0; c < RecordColumnCount; ++c) {
        auto& keys = m_keys[c];
        if (!sortsByKey(c))
            continue;
        // This holds when the column had a key for every earlier row, e.g. 5 keys for what are now
        // 6 rows; otherwise the column had none and stays empty.
        if (keys.size() + 1 == m_rows.size())
            keys.push_back(m_collator.sortKey(textOf(m_rows.back(), c)));
        else
            keys.clear();
    }
    // The sort column needs keys for every row before lessThan below reads them.
    ensureKeys(m_sortColumn);
    m_byBookmark.insert(m_rows.back().bookmark, i);
    // upper_bound places the new row after every equal one, because ties compare by index and i is
    // the largest index.
    const auto at =
        std::upper_bound(m_view.begin(), m_view.end(), i, [this](int a, int b) { return lessThan(a, b); });
    const int viewRow = static_cast<int>(at - m_view.begin());
    // beginInsertRows comes before m_view changes, so attached views still see the old row count
    // when notified.
    beginInsertRows(QModelIndex(), viewRow, viewRow);
    m_view.insert(at, i);
    endInsertRows();
}

void RecordGridModel::removeBookmark(std::int64_t bookmark)
{
    const auto found = m_byBookmark.constFind(bookmark);
    if (found == m_byBookmark.constEnd())
        return;
    const int i = found.value();
    // The view row is looked up before anything is erased, while m_view and m_byBookmark still
    // agree.
    const int viewRow = rowOfBookmark(bookmark);
    beginRemoveRows(QModelIndex(), viewRow, viewRow);
    m_view.erase(m_view.begin() + viewRow);
    // Erasing from m_rows shifts every later index down by one: with i = 3, an entry 4 in m_view
    // becomes 3, and the keys shift the same way.
    m_rows.erase(m_rows.begin() + i);
    for (auto& keys : m_keys) {
        if (!keys.empty())
            keys.erase(keys.begin() + i);
    }
    for (int& v : m_view) {
        if (v > i)
            --v;
    }
    // Bookmarks after i now map to shifted indexes, so the whole lookup is rebuilt.
    rebuildLookup();
    endRemoveRows();
}

void RecordGridModel::rebuildLookup()
{
    m_byBookmark.clear();
    m_byBookmark.reserve(static_cast<qsizetype>(m_rows.size()));
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_byBookmark.insert(m_rows[i].bookmark, static_cast<int>(i));
}

const QString& RecordGridModel::textOf(const Row& row, int column) const
{
    // A static empty string lets columns without text return a reference that stays valid after
    // the call.
    static const QString empty;
    switch (column) {
    case ColName:
        return row.person.name;
    case ColPhone:
        return row.person.telNum1;
    case ColPoints:
        return row.person.accountValue;
    case ColCard:
        return row.person.cardNum;
    default:
        return empty;
    }
}

// A leap month is stored negative; it sorts right after the ordinary month of its number
// (4, 闰4, 5), not before every ordinary month.
int RecordGridModel::monthOrder(int storedMonth)
{
    if (storedMonth == kNull)
        return kNull;
    const int m = std::clamp(storedMonth, -kMonthLimit, kMonthLimit); // a damaged value must not overflow
    // Ordinary month m maps to 2m and leap month -m to 2m + 1: 4 gives 8, leap 4 (stored -4) gives
    // 9, 5 gives 10; kNull returned above sorts before every month when ascending.
    return m < 0 ? -m * 2 + 1 : m * 2;
}

int RecordGridModel::intOf(const Row& row, int column) const
{
    switch (column) {
    case ColYear:
        // A missing year, month or day becomes kNull, the smallest int, so such rows come first
        // when ascending.
        return row.person.year.value_or(kNull);
    case ColMonth:
        return monthOrder(row.person.month.value_or(kNull));
    case ColDay:
        return row.person.day.value_or(kNull);
    case ColCalendar:
        return row.person.gregorian ? 1 : 0;
    default:
        return 0;
    }
}

bool RecordGridModel::sortsByKey(int column)
{
    return column == ColName || column == ColCard || column == ColPhone;
}

void RecordGridModel::ensureKeys(int column)
{
    if (!sortsByKey(column))
        return;
    auto& keys = m_keys[column];
    // Keys already built for every row are reused as they are.
    if (keys.size() == m_rows.size())
        return;
    keys.clear();
    keys.reserve(m_rows.size());
    for (const Row& row : m_rows)
        keys.push_back(m_collator.sortKey(textOf(row, column)));
}

bool RecordGridModel::lessThan(int a, int b) const
{
    const Row& ra = m_rows[static_cast<size_t>(a)];
    const Row& rb = m_rows[static_cast<size_t>(b)];
    int r = 0;
    switch (m_sortColumn) {
    case ColName:
    case ColCard:
    case ColPhone: {
        const auto& keys = m_keys[m_sortColumn];
        // Precomputed keys give the collator's order without analysing the strings again on each
        // comparison.
        r = keys[static_cast<size_t>(a)].compare(keys[static_cast<size_t>(b)]);
        break;
    }
    case ColPoints:
        // Numbers after empty or non-numeric points, then by value.
        if (ra.pointsIsNumber != rb.pointsIsNumber)
            r = ra.pointsIsNumber ? 1 : -1;
        else if (ra.pointsIsNumber)
            r = ra.pointsValue < rb.pointsValue ? -1 : (ra.pointsValue > rb.pointsValue ? 1 : 0);
        break;
    default: {
        const int x = intOf(ra, m_sortColumn);
        const int y = intOf(rb, m_sortColumn);
        r = x < y ? -1 : (x > y ? 1 : 0);
    }
    }
    if (r == 0)
        return a < b; // ties keep the statement's order
    // Only a non-equal result is flipped for descending order, so tied rows stay in query order
    // either way.
    return m_ascending ? r < 0 : r > 0;
}

void RecordGridModel::applySort()
{
    // Keys must exist before std::sort calls lessThan on a text column.
    ensureKeys(m_sortColumn);
    std::sort(m_view.begin(), m_view.end(), [this](int a, int b) { return lessThan(a, b); });
}

void RecordGridModel::sortBy(int column, bool ascending)
{
    if (column < 0 || column >= RecordColumnCount)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Each persistent index is remembered by its m_rows index, which sorting does not change, and
    // then moved to that row's new view position.
    std::vector<int> rowsBefore;
    rowsBefore.reserve(static_cast<size_t>(before.size()));
    for (const QModelIndex& i : before)
        rowsBefore.push_back(m_view[static_cast<size_t>(i.row())]);
    const int oldColumn = m_sortColumn;
    m_sortColumn = column;
    m_ascending = ascending;
    applySort();
    if (!before.isEmpty()) {
        // viewOf inverts m_view: for m_view = {2, 0, 1}, viewOf = {1, 2, 0}.
        std::vector<int> viewOf(m_rows.size());
        for (size_t v = 0; v < m_view.size(); ++v)
            viewOf[static_cast<size_t>(m_view[v])] = static_cast<int>(v);
        QModelIndexList after;
        after.reserve(before.size());
        for (qsizetype k = 0; k < before.size(); ++k)
            after.append(
                index(viewOf[static_cast<size_t>(rowsBefore[static_cast<size_t>(k)])], before[k].column()));
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    // The titles of both the old and the new sort column change their arrows, so the range spans
    // both.
    emit headerDataChanged(Qt::Horizontal, std::min(oldColumn, column), std::max(oldColumn, column));
}

std::int64_t RecordGridModel::bookmarkAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return -1;
    // A view row is translated through m_view to its stored row.
    return m_rows[static_cast<size_t>(m_view[static_cast<size_t>(row)])].bookmark;
}

int RecordGridModel::rowOfBookmark(std::int64_t bookmark) const
{
    const auto found = m_byBookmark.constFind(bookmark);
    if (found == m_byBookmark.constEnd())
        return -1;
    // The bookmark gives the m_rows index; finding its view position needs a linear search of
    // m_view.
    const auto at = std::find(m_view.begin(), m_view.end(), found.value());
    return at == m_view.end() ? -1 : static_cast<int>(at - m_view.begin());
}

QString RecordGridModel::intText(int value)
{
    // kNull shows as an empty cell rather than a number.
    return value == kNull ? QString() : QString::number(value);
}

QString RecordGridModel::cellText(int row, int column) const
{
    if (row < 0 || row >= rowCount())
        return QString();
    const Row& r = m_rows[static_cast<size_t>(m_view[static_cast<size_t>(row)])];
    switch (column) {
    case ColName:
        return r.person.name;
    case ColYear:
        return intText(r.person.year.value_or(kNull));
    case ColMonth:
        return r.person.month ? RecordTexts::monthText(*r.person.month) : QString();
    case ColDay:
        return intText(r.person.day.value_or(kNull));
    case ColCalendar:
        return RecordTexts::calendarText(r.person.gregorian);
    case ColAge:
        // Age needs a stored year, counted against the years setToday stored.
        return r.person.year
                   ? RecordTexts::ageText(*r.person.year, r.person.gregorian, m_todayYear, m_todayLunarYear)
                   : QString();
    case ColPhone:
        return r.person.telNum1;
    case ColPoints:
        return r.person.accountValue;
    case ColCard:
        return r.person.cardNum;
    default:
        return QString();
    }
}

int RecordGridModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_view.size());
}

int RecordGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : RecordColumnCount;
}

QVariant RecordGridModel::data(const QModelIndex& index, int role) const
{
    // Invalid indexes and indexes with a parent get an empty QVariant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    if (role == Qt::DisplayRole)
        return cellText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignTop));
    return QVariant();
}

QVariant RecordGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    QString title = RecordColumns::title(section);
    if (section == m_sortColumn)
        title += m_ascending ? QStringLiteral("▲") : QStringLiteral("▼");
    return title;
}
