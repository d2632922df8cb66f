/*
 * Runs a statement once and keeps all of its rows in memory, so the cursor, sort, bookmark and
 * edit calls never go back to the file. Open prepares the statement through the connection, copies
 * each row into m_cells (field f of stored row r sits at r * columns + f) with texts in m_arena,
 * and builds two lists of row numbers: m_natural in the statement's order and m_order in cursor
 * order. The cursor calls move m_pos over m_order. Edit or Insert copy one row into m_buffer,
 * setFieldValue changes it, and Post writes it by IID with one UPDATE or INSERT and then mirrors
 * it into the store.
 */
#include "common/database/TADOQuery.h"

#include "common/database/EDatabaseError.h"
#include "common/database/JetDialect.h"
#include "common/database/SqlIdentifier.h"
#include "common/database/TDataSource.h"

#include <algorithm>
#include <cstring>
#include <sqlcipher/sqlite3.h>

namespace {

// Hands a statement back to its connection on every way out.
struct StmtGuard
{
    TADOConnection* connection;
    sqlite3_stmt* stmt;
    // Runs when reading throws as well, so the connection gets every prepared statement back
    // through Finish.
    ~StmtGuard() { connection->Finish(stmt); }
};

// The column that editing, posting and deleting address rows by; the statement must select it.
const QString kIid = QStringLiteral("IID");

// Uses a positional mark, so the IID value must be the last parameter appended.
QString whereIid()
{
    return QStringLiteral(" WHERE ") + QuoteIdentifier(kIid) + QStringLiteral("=?");
}

} // namespace

TADOQuery::TADOQuery(TADOConnection* connection, const QString& table)
    : Connection(connection), m_table(table)
{
}

TADOQuery::~TADOQuery()
{
    // The data source points back at this query; clearing its pointer stops it from reaching a
    // destroyed query.
    if (m_source)
        m_source->m_dataSet = nullptr;
}

// A name already present (exact, case-sensitive match) gets the new value, so reopening with new
// values does not grow the list.
void TADOQuery::SetParam(const QString& name, const QVariant& value)
{
    for (TParameter& p : m_params) {
        if (p.Name == name) {
            p.Value = value;
            return;
        }
    }
    m_params.append({name, value});
}

void TADOQuery::AddParam(const QVariant& value)
{
    // Positional values bind in the order added; adding again before each Open keeps growing the
    // list until ClearParams.
    m_params.append({QString(), value});
}

// ---- opening and closing ------------------------------------------------------------

void TADOQuery::Open()
{
    // Closing drops any unposted edit buffer without asking BeforeCancel, and fires AfterClose.
    if (Active())
        Close();
    if (!Connection)
        throw EDatabaseError(QStringLiteral("the query has no connection"), SQLITE_MISUSE);
    sqlite3_stmt* stmt = Connection->Prepare(SQL, m_params);
    StmtGuard guard{Connection, stmt};
    // Lookups reopen one statement thousands of times: its names are kept.
    const int columns = sqlite3_column_count(stmt);
    // Reuses the names when the text and the column count match, e.g. a lookup reopened with only
    // new parameter values.
    if (SQL != m_namesSql || m_namesCache.size() != columns) {
        m_namesCache.clear();
        for (int c = 0; c < columns; ++c)
            m_namesCache.append(QString::fromUtf8(sqlite3_column_name(stmt, c)));
        m_namesSql = SQL;
    }
    // Copying a QStringList shares its data, so this does not copy each name.
    m_names = m_namesCache;
    readAll(stmt);
    finishOpen();
}

void TADOQuery::readAll(sqlite3_stmt* stmt)
{
    // Open set m_names from this statement, so each row adds exactly this many cells.
    const int columns = static_cast<int>(m_names.size());
    m_cells.clear();
    m_arena.clear();
    std::uint32_t rows = 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c)
            m_cells.push_back(storeCell(ColumnValue::read(stmt, c)));
        ++rows;
    }
    // A failed step throws here; Close has left the state dsInactive, so the partly read rows are
    // never browsed as an open set.
    if (rc != SQLITE_DONE)
        Connection->RaiseLastError(rc);
    // Row numbers start as 0..rows-1 in both lists; m_order is the one that sorting and inserts
    // later reorder.
    m_natural.resize(rows);
    for (std::uint32_t r = 0; r < rows; ++r)
        m_natural[r] = r;
    m_order = m_natural;
}

void TADOQuery::finishOpen()
{
    m_sort.clear();
    // With 3 rows the cursor starts on pos 0 with Bof true and Eof false; with none, pos is -1 and
    // both flags are true.
    m_pos = m_order.empty() ? -1 : 0;
    m_eof = m_bof = true;
    if (!m_order.empty())
        m_eof = false;
    // OnStateChange fires before AfterOpen, and AfterScroll after both, even on an empty set.
    setState(TDataSetState::dsBrowse);
    if (AfterOpen)
        AfterOpen(*this);
    scrolled();
}

void TADOQuery::Close()
{
    if (!Active())
        return;
    m_buffer.clear();
    m_changed.clear();
    m_modified = false;
    // Small result sets keep their buffers for the next Open (lookups run thousands of
    // them); a large one gives its memory back.
    constexpr size_t kKeepBytes = 1 << 20;
    // The limit is 1 MiB: at 16 bytes per cell that is a capacity of 65,536 cells.
    if (m_cells.capacity() * sizeof(Cell) > kKeepBytes)
        std::vector<Cell>().swap(m_cells);
    if (m_arena.capacity() > kKeepBytes)
        std::string().swap(m_arena);
    m_cells.clear();
    m_arena.clear();
    m_order.clear();
    m_natural.clear();
    m_names.clear();
    m_pos = -1;
    m_eof = m_bof = true;
    m_sort.clear();
    // The store is emptied before the state changes, so OnStateChange listeners see an empty set.
    setState(TDataSetState::dsInactive);
    if (AfterClose)
        AfterClose(*this);
}

int TADOQuery::ExecSQL()
{
    if (!Connection)
        throw EDatabaseError(QStringLiteral("the query has no connection"), SQLITE_MISUSE);
    // Leaves the cursor and state alone, so it can run on a query that is open.
    m_rowsAffected = Connection->Execute(SQL, m_params);
    return m_rowsAffected;
}

// ---- cursor ---------------------------------------------------------------------------

void TADOQuery::setState(TDataSetState s)
{
    // Setting the same state again fires nothing; the query's own handler runs before the data
    // source's.
    if (m_state == s)
        return;
    m_state = s;
    if (OnStateChange)
        OnStateChange(*this);
    if (m_source && m_source->OnStateChange)
        m_source->OnStateChange(*m_source);
}

void TADOQuery::scrolled()
{
    if (AfterScroll)
        AfterScroll(*this);
}

// Leaving a row in edit or insert state saves it when something changed, as the grid
// expects; otherwise the edit is dropped. False when the edit was kept (BeforeCancel
// refused to drop it): the caller stays on the row.
bool TADOQuery::checkBrowseMode()
{
    if (!editing())
        return true;
    if (m_modified) {
        // Post may throw (e.g. the row was deleted elsewhere); the exception then stops the move,
        // and the edit stays.
        Post();
        return true;
    }
    return Cancel();
}

bool TADOQuery::moveTo(int pos)
{
    if (!checkBrowseMode())
        return false;
    const int count = RecordCount();
    if (count == 0) {
        m_pos = -1;
        m_eof = m_bof = true;
        return true;
    }
    const int old = m_pos;
    // Positions out of range clamp and set a flag: on 5 rows, Next from pos 4 calls moveTo(5),
    // which sets Eof, keeps pos 4 and fires no AfterScroll.
    m_bof = pos < 0;
    m_eof = pos >= count;
    m_pos = std::clamp(pos, 0, count - 1);
    if (m_pos != old)
        scrolled();
    return true;
}

bool TADOQuery::First()
{
    return moveToEnd(true);
}

bool TADOQuery::Last()
{
    return moveToEnd(false);
}

// First and Last announce the row even when it does not change, so that a caller that
// iterated with AfterScroll silenced can restore it and call First to refresh its view.
bool TADOQuery::moveToEnd(bool first)
{
    if (!checkBrowseMode())
        return false;
    const bool empty = m_order.empty();
    // An empty set gets pos -1 with both flags true; otherwise only the end moved to is flagged.
    m_pos = empty ? -1 : first ? 0 : RecordCount() - 1;
    m_bof = first || empty;
    m_eof = !first || empty;
    // A closed data set moves silently.
    if (Active())
        scrolled();
    return true;
}

bool TADOQuery::Next()
{
    return moveTo(m_pos + 1);
}

bool TADOQuery::Prior()
{
    return moveTo(m_pos - 1);
}

int TADOQuery::RecNo() const
{
    // During an insert this reports the slot the new row will take: Append on 4 rows gives 5.
    if (m_state == TDataSetState::dsInsert)
        return m_insertPos + 1;
    return m_pos + 1;
}

bool TADOQuery::SetRecNo(int recNo)
{
    if (!moveTo(recNo - 1))
        return false;
    // Unlike Next, both flags end false on any non-empty set, even when recNo was out of range and
    // clamped.
    m_eof = m_bof = m_order.empty();
    return true;
}

bool TADOQuery::Locate(const QString& fieldName, const QVariant& value)
{
    if (!checkBrowseMode())
        return false;
    const int f = FieldIndex(fieldName);
    if (f < 0)
        throw EDatabaseError(QStringLiteral("field not found: ") + fieldName);
    const size_t columns = static_cast<size_t>(m_names.size());
    // Values match by their text: Locate("Id", 5) finds an Integer 5 and a Text "5"; null cells
    // never match.
    const QString wanted = value.toString();
    // Searches in cursor order, so the first match in the current sort wins.
    for (size_t pos = 0; pos < m_order.size(); ++pos) {
        const Cell& c = m_cells[m_order[pos] * columns + static_cast<size_t>(f)];
        const QVariant have = valueOf(c);
        if (!have.isNull() && have.toString() == wanted) {
            moveTo(static_cast<int>(pos)); // no edit left to keep: it cannot refuse
            m_eof = m_bof = false;
            return true;
        }
    }
    return false;
}

// ---- fields ---------------------------------------------------------------------------

QStringList TADOQuery::FieldNames() const
{
    return m_names;
}

int TADOQuery::FieldIndex(const QString& name) const
{
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        // Case-insensitive linear scan; when two columns share a name, the first one wins.
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

TField TADOQuery::FieldByName(const QString& name)
{
    const int i = FieldIndex(name);
    if (i < 0)
        throw EDatabaseError(QStringLiteral("field not found: ") + name);
    return TField(this, i);
}

const TADOQuery::Cell& TADOQuery::cell(int field) const
{
    // With no current row or a bad field index this shared null cell is used, so readers return
    // null, 0, "" or false instead of reading out of range.
    static const Cell null{};
    if (m_pos < 0 || field < 0 || field >= m_names.size())
        return null;
    // currentRow maps the cursor position through m_order to the stored row.
    return m_cells[currentRow() * static_cast<size_t>(m_names.size()) + static_cast<size_t>(field)];
}

QVariant TADOQuery::valueOf(const Cell& c) const
{
    switch (c.type) {
    case CellType::Integer:
        return QVariant::fromValue<qlonglong>(c.i);
    case CellType::Real:
        return c.d;
    case CellType::Text:
        // Offsets stay valid until Close, because the arena is only appended to while the set is
        // open.
        return QString::fromUtf8(m_arena.data() + c.text.offset, c.text.length);
    case CellType::Null:
        break;
    }
    return QVariant();
}

QVariant TADOQuery::cellValue(int field) const
{
    // In edit or insert, readers see the pending values in the buffer before Post.
    if (editing())
        return m_buffer.at(static_cast<size_t>(field));
    return valueOf(cell(field));
}

QString TADOQuery::cellString(int field) const
{
    if (editing())
        return m_buffer.at(static_cast<size_t>(field)).toString();
    const Cell& c = cell(field);
    switch (c.type) {
    case CellType::Integer:
        return QString::number(c.i);
    case CellType::Real:
        // 15 significant digits print 0.1 as "0.1" rather than its binary expansion.
        return QString::number(c.d, 'g', 15);
    case CellType::Text:
        return QString::fromUtf8(m_arena.data() + c.text.offset, c.text.length);
    case CellType::Null:
        break;
    }
    return QString();
}

std::int64_t TADOQuery::cellInt(int field) const
{
    if (editing()) {
        const QVariant& v = m_buffer.at(static_cast<size_t>(field));
        // Edited text is trimmed before it is converted: " 42 " gives 42, and text that is not a
        // number gives 0.
        return v.typeId() == QMetaType::QString ? v.toString().trimmed().toLongLong() : v.toLongLong();
    }
    const Cell& c = cell(field);
    switch (c.type) {
    case CellType::Integer:
        return c.i;
    case CellType::Real:
        // Truncates toward zero: 2.9 gives 2, -2.9 gives -2.
        return static_cast<std::int64_t>(c.d);
    case CellType::Text:
        return QString::fromUtf8(m_arena.data() + c.text.offset, c.text.length).trimmed().toLongLong();
    case CellType::Null:
        break;
    }
    return 0;
}

bool TADOQuery::cellBool(int field) const
{
    const Cell& c = cell(field);
    switch (c.type) {
    case CellType::Integer:
        return JetDialect::isTrue(c.i);
    case CellType::Real:
        return c.d != 0;
    case CellType::Text:
        return JetDialect::isTrueText(QString::fromUtf8(m_arena.data() + c.text.offset, c.text.length));
    case CellType::Null:
        break;
    }
    return false;
}

bool TADOQuery::cellIsNull(int field) const
{
    if (editing())
        return m_buffer.at(static_cast<size_t>(field)).isNull();
    return cell(field).type == CellType::Null;
}

void TADOQuery::setFieldValue(int field, const QVariant& value)
{
    // at() also throws std::out_of_range for a field index outside the row.
    if (!editing())
        throw EDatabaseError(QStringLiteral("dataset not in edit or insert mode"), SQLITE_MISUSE);
    m_buffer.at(static_cast<size_t>(field)) = value;
    // Marks the column for Post; setting a value equal to the old one still counts as a change.
    m_changed.at(static_cast<size_t>(field)) = true;
    m_modified = true;
}

// ---- row store ------------------------------------------------------------------------

TADOQuery::Cell TADOQuery::storeCell(const ColumnValue& v)
{
    // Value-initialising zeroes the union, so unused bytes are defined.
    Cell c{};
    c.type = v.type();
    switch (v.type()) {
    case CellType::Integer:
        c.i = v.integer();
        break;
    case CellType::Real:
        c.d = v.real();
        break;
    case CellType::Text:
        storeText(c, v.utf8());
        break;
    case CellType::Null:
        break;
    }
    return c;
}

void TADOQuery::storeText(Cell& c, QByteArrayView utf8)
{
    c.type = CellType::Text;
    // Each text is appended, never overwritten; a cell refers to it by offset and length.
    c.text.offset = static_cast<std::uint32_t>(m_arena.size());
    c.text.length = static_cast<std::uint32_t>(utf8.size());
    m_arena.append(utf8.data(), static_cast<size_t>(utf8.size()));
}

TADOQuery::Cell TADOQuery::makeCell(const QVariant& v)
{
    Cell c{};
    // Bools store the Jet true/false integers, byte arrays store their text, reals store a double,
    // and every other type stores toLongLong: QVariant(3.5) becomes Real, QVariant(true) becomes
    // Integer kTrue.
    if (v.isNull() || !v.isValid()) {
        c.type = CellType::Null;
    } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        c.type = CellType::Real;
        c.d = v.toDouble();
    } else if (v.typeId() == QMetaType::Bool) {
        c.type = CellType::Integer;
        c.i = v.toBool() ? JetDialect::kTrue : JetDialect::kFalse;
    } else if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
        storeText(c, v.toString().toUtf8());
    } else {
        c.type = CellType::Integer;
        c.i = v.toLongLong();
    }
    return c;
}

void TADOQuery::appendCells(const std::vector<QVariant>& values)
{
    // The caller passes one whole row of m_names.size() values; any other count would shift every
    // later row.
    for (const QVariant& v : values)
        m_cells.push_back(makeCell(v));
}

void TADOQuery::replaceCells(std::uint32_t row, const std::vector<QVariant>& values)
{
    const size_t columns = static_cast<size_t>(m_names.size());
    // Overwrites the row in place; texts it replaced stay unused in the arena until Close.
    for (size_t c = 0; c < columns; ++c)
        m_cells[row * columns + c] = makeCell(values[c]);
}

std::vector<QVariant> TADOQuery::rowValues(std::uint32_t row) const
{
    const size_t columns = static_cast<size_t>(m_names.size());
    std::vector<QVariant> values(columns);
    for (size_t c = 0; c < columns; ++c)
        values[c] = valueOf(m_cells[row * columns + c]);
    return values;
}

// ---- sorting and bookmarks ---------------------------------------------------------------

int TADOQuery::compareCells(const Cell& a, const Cell& b) const
{
    // Ranks nulls first, then numbers (integers and reals together), then texts.
    auto rank = [](CellType t) { return t == CellType::Null ? 0 : t == CellType::Text ? 2 : 1; };
    if (rank(a.type) != rank(b.type))
        return rank(a.type) < rank(b.type) ? -1 : 1;
    switch (a.type) {
    case CellType::Null:
        return 0;
    case CellType::Text: {
        const size_t n = std::min(a.text.length, b.text.length);
        // Byte order of UTF-8, so case-sensitive: "B" sorts before "a", and a prefix sorts first
        // ("ab" before "abc").
        const int r = n ? std::memcmp(m_arena.data() + a.text.offset, m_arena.data() + b.text.offset, n) : 0;
        if (r != 0)
            return r < 0 ? -1 : 1;
        return a.text.length == b.text.length ? 0 : a.text.length < b.text.length ? -1 : 1;
    }
    default: {
        const double x = a.type == CellType::Real ? a.d : static_cast<double>(a.i);
        const double y = b.type == CellType::Real ? b.d : static_cast<double>(b.i);
        // Two integers compare exactly; converting large 64-bit values to double could make
        // different values equal.
        if (a.type == CellType::Integer && b.type == CellType::Integer)
            return a.i == b.i ? 0 : a.i < b.i ? -1 : 1;
        return x == y ? 0 : x < y ? -1 : 1;
    }
    }
}

bool TADOQuery::SetSort(const QString& sort)
{
    if (!checkBrowseMode())
        return false;
    // The bookmark is the stored row number, so its new position can be found after the sort.
    const TBookmark mark = m_pos >= 0 ? GetBookmark() : -1;
    m_sort = sort.trimmed();
    applySort();
    if (mark >= 0) {
        const auto it = std::find(m_order.begin(), m_order.end(), static_cast<std::uint32_t>(mark));
        m_pos = static_cast<int>(it - m_order.begin());
    }
    return true;
}

void TADOQuery::applySort()
{
    struct Key
    {
        int field;
        bool descending;
    };
    std::vector<Key> keys;
    // "Name DESC, Age" gives Name descending, then Age ascending; any second word other than DESC
    // means ascending. An unknown field throws before m_order changes.
    for (const QString& part : m_sort.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList words = part.simplified().split(QLatin1Char(' '));
        const int f = FieldIndex(words.value(0));
        if (f < 0)
            throw EDatabaseError(QStringLiteral("field not found: ") + words.value(0));
        const bool desc = words.value(1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        keys.push_back({f, desc});
    }
    // The visible rows in the statement's order, then a stable sort on top of it.
    std::vector<std::uint32_t> visible;
    visible.reserve(m_order.size());
    // Sized by the largest stored row number still present; deleted rows are gone from m_natural.
    std::vector<bool> present(m_natural.empty() ? 0
                                                : *std::max_element(m_natural.begin(), m_natural.end()) + 1);
    for (std::uint32_t r : m_order)
        present[r] = true;
    // Each sort starts from the statement's order limited to the rows still present, not from the
    // previous sort; with no keys, that order is the result, with posted inserts last.
    for (std::uint32_t r : m_natural) {
        if (present[r])
            visible.push_back(r);
    }
    const size_t columns = static_cast<size_t>(m_names.size());
    // A stable sort keeps the statement's order among rows with equal keys.
    std::stable_sort(visible.begin(), visible.end(), [&](std::uint32_t a, std::uint32_t b) {
        for (const Key& k : keys) {
            const int r = compareCells(m_cells[a * columns + static_cast<size_t>(k.field)],
                                       m_cells[b * columns + static_cast<size_t>(k.field)]);
            if (r != 0)
                return k.descending ? r > 0 : r < 0;
        }
        return false;
    });
    m_order = std::move(visible);
}

TADOQuery::TBookmark TADOQuery::GetBookmark() const
{
    if (m_pos < 0)
        return -1;
    // Row numbers are never reused: deleted cells stay in m_cells and new rows take the next
    // number, so a bookmark to a deleted row stays invalid.
    return currentRow();
}

bool TADOQuery::BookmarkValid(TBookmark b) const
{
    return b >= 0 &&
           std::find(m_order.begin(), m_order.end(), static_cast<std::uint32_t>(b)) != m_order.end();
}

bool TADOQuery::GotoBookmark(TBookmark b)
{
    if (!checkBrowseMode())
        return false;
    // A negative bookmark goes straight to the not-found error.
    const auto it =
        b < 0 ? m_order.end() : std::find(m_order.begin(), m_order.end(), static_cast<std::uint32_t>(b));
    if (it == m_order.end())
        throw EDatabaseError(QStringLiteral("record not found"), SQLITE_NOTFOUND);
    moveTo(static_cast<int>(it - m_order.begin()));
    m_eof = m_bof = false;
    return true;
}

// ---- editing ----------------------------------------------------------------------------

int TADOQuery::iidField() const
{
    // Edit and Insert call this first, so a read-only query fails when editing starts, not at
    // Post.
    const int f = FieldIndex(kIid);
    if (f < 0 || m_table.isEmpty())
        throw EDatabaseError(QStringLiteral("the query cannot be updated: it names no table to write or "
                                            "selects no IID"),
                             SQLITE_MISUSE);
    return f;
}

void TADOQuery::startEdit(TDataSetState s, int insertPos)
{
    const size_t columns = static_cast<size_t>(m_names.size());
    // Edit starts from the current row's values; Insert starts with every field null.
    if (s == TDataSetState::dsEdit)
        m_buffer = rowValues(currentRow());
    else
        m_buffer.assign(columns, QVariant());
    m_changed.assign(columns, false);
    m_modified = false;
    m_insertPos = insertPos;
    // Cancel of an insert returns to this position.
    m_posBeforeInsert = m_pos;
    setState(s);
}

void TADOQuery::Edit()
{
    if (editing())
        return;
    if (!Active())
        throw EDatabaseError(QStringLiteral("cannot perform this operation on a closed dataset"),
                             SQLITE_MISUSE);
    // Editing an empty set starts an insert instead.
    if (m_order.empty()) {
        Insert();
        return;
    }
    // Called only for its check; the index is not needed here.
    iidField();
    startEdit(TDataSetState::dsEdit, -1);
}

bool TADOQuery::Insert()
{
    return startInsert(false);
}

bool TADOQuery::Append()
{
    return startInsert(true);
}

// The new row goes before the current one, or after the last; where that is is known only
// once the row being left is settled.
bool TADOQuery::startInsert(bool atEnd)
{
    if (!checkBrowseMode())
        return false;
    if (!Active())
        throw EDatabaseError(QStringLiteral("cannot perform this operation on a closed dataset"),
                             SQLITE_MISUSE);
    iidField();
    // On 5 rows with the cursor on pos 2, Insert takes slot 2 and Append takes 5; an empty set
    // gives 0.
    startEdit(TDataSetState::dsInsert, atEnd ? RecordCount() : std::max(m_pos, 0));
    return true;
}

void TADOQuery::Post()
{
    if (!editing())
        return;
    if (m_state == TDataSetState::dsEdit)
        postEdit();
    else
        postInsert();
    // Reached only after a successful write; when posting throws, the edit and its state stay.
    m_buffer.clear();
    m_changed.clear();
    m_modified = false;
    setState(TDataSetState::dsBrowse);
    if (AfterPost)
        AfterPost(*this);
}

void TADOQuery::postEdit()
{
    const int iid = iidField();
    QString sql = QStringLiteral("UPDATE ") + QuoteIdentifier(m_table) + QStringLiteral(" SET ");
    TParameters params;
    for (qsizetype c = 0; c < m_names.size(); ++c) {
        // Writes only the changed columns, never IID.
        if (!m_changed[static_cast<size_t>(c)] || c == iid)
            continue;
        if (!params.isEmpty())
            sql += QLatin1Char(',');
        sql += QuoteIdentifier(m_names[c]) + QStringLiteral("=?");
        params.append({QString(), m_buffer[static_cast<size_t>(c)]});
    }
    // Nothing changed: no statement runs, and the stored row already holds these values.
    if (params.isEmpty())
        return;
    sql += whereIid();
    params.append({QString(), valueOf(cell(iid))});
    // Any count other than 1 throws, e.g. 0 when the row was deleted elsewhere.
    if (Connection->Execute(sql, params) != 1)
        throw EDatabaseError(
            QStringLiteral("the row to update was not found: another program may have deleted it"),
            SQLITE_NOTFOUND);
    // The stored IID is restored over the buffer's, so a posted edit never changes the row's key
    // in the store.
    m_buffer[static_cast<size_t>(iid)] = valueOf(cell(iid));
    replaceCells(currentRow(), m_buffer);
}

void TADOQuery::postInsert()
{
    const int iid = iidField();
    QString columns;
    QString marks;
    TParameters params;
    for (qsizetype c = 0; c < m_names.size(); ++c) {
        if (!m_changed[static_cast<size_t>(c)] || c == iid)
            continue;
        if (!params.isEmpty()) {
            columns += QLatin1Char(',');
            marks += QLatin1Char(',');
        }
        columns += QuoteIdentifier(m_names[c]);
        marks += QLatin1Char('?');
        params.append({QString(), m_buffer[static_cast<size_t>(c)]});
    }
    const QString into = QStringLiteral("INSERT INTO ") + QuoteIdentifier(m_table);
    // With no field set, the table's defaults fill the whole row.
    const QString sql = params.isEmpty() ? into + QStringLiteral(" DEFAULT VALUES")
                                         : into + QLatin1Char('(') + columns + QStringLiteral(") VALUES(") +
                                               marks + QLatin1Char(')');
    Connection->Execute(sql, params);
    // The read-back below looks up the new row by this id in IID.
    const std::int64_t id = Connection->LastInsertId();
    // Read the row back so that column defaults show as the database stored them.
    sqlite3_stmt* stmt =
        Connection->Prepare(QStringLiteral("SELECT * FROM ") + QuoteIdentifier(m_table) + whereIid(),
                            {{QString(), QVariant::fromValue<qlonglong>(id)}});
    StmtGuard guard{Connection, stmt};
    // If the read-back finds no row, unset fields stay null.
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            const int f = FieldIndex(QString::fromUtf8(sqlite3_column_name(stmt, c)));
            // Fields the user set keep their values; columns the query does not select are
            // skipped.
            if (f < 0 || m_changed[static_cast<size_t>(f)])
                continue;
            m_buffer[static_cast<size_t>(f)] = ColumnValue::read(stmt, c).toVariant();
        }
    }
    m_buffer[static_cast<size_t>(iid)] = QVariant::fromValue<qlonglong>(id);
    // The new stored row number follows every earlier row, deleted ones included.
    const auto row = static_cast<std::uint32_t>(m_cells.size() / static_cast<size_t>(m_names.size()));
    appendCells(m_buffer);
    // Added last to the statement order, so clearing the sort shows it at the end.
    m_natural.push_back(row);
    // On 4 rows, Append has slot 4: the row is inserted at the end and becomes current at pos 4.
    const int pos = std::clamp(m_insertPos, 0, RecordCount());
    m_order.insert(m_order.begin() + pos, row);
    m_pos = pos;
    m_eof = m_bof = false;
}

bool TADOQuery::Cancel()
{
    if (!editing())
        return true;
    // A refusal keeps the state and buffer untouched.
    if (BeforeCancel && !BeforeCancel(*this))
        return false;
    const bool wasInsert = m_state == TDataSetState::dsInsert;
    m_buffer.clear();
    m_changed.clear();
    m_modified = false;
    setState(TDataSetState::dsBrowse);
    if (wasInsert) {
        // Returns to the row left for the insert, clamped to the rows that remain; an empty set
        // gets -1.
        m_pos = m_order.empty() ? -1 : std::clamp(m_posBeforeInsert, 0, RecordCount() - 1);
        scrolled();
    }
    return true;
}

void TADOQuery::Delete()
{
    // An unposted new row has nothing in the table to delete.
    if (m_state == TDataSetState::dsInsert) {
        Cancel(); // refused, the new row stays in the edit
        return;
    }
    if (!Active() || m_order.empty())
        throw EDatabaseError(QStringLiteral("cannot perform this operation on an empty dataset"),
                             SQLITE_MISUSE);
    const int iid = iidField();
    // The table is written first; if it throws, the cursor and store are unchanged.
    Connection->Execute(QStringLiteral("DELETE FROM ") + QuoteIdentifier(m_table) + whereIid(),
                        {{QString(), valueOf(cell(iid))}});
    const std::uint32_t row = currentRow();
    m_buffer.clear();
    m_changed.clear();
    m_modified = false;
    setState(TDataSetState::dsBrowse);
    // Removes the row from both lists, leaving its cells in place so its number is not reused.
    m_order.erase(m_order.begin() + m_pos);
    m_natural.erase(std::find(m_natural.begin(), m_natural.end(), row));
    if (m_order.empty()) {
        m_pos = -1;
        m_eof = m_bof = true;
    } else {
        // The following row takes the deleted row's position; after deleting the last row, the new
        // last row is current.
        m_pos = std::min(m_pos, RecordCount() - 1);
        m_eof = m_bof = false;
    }
    if (AfterDelete)
        AfterDelete(*this);
    scrolled();
}
