#pragma once

#include "common/database/ColumnValue.h"
#include "common/database/TADOConnection.h"
#include "common/database/TField.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TDataSource;

enum class TDataSetState
{
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert
};

// A query with a client-side cursor: Open reads every row of the statement into a compact
// store (one cell of 16 bytes per field, texts in one UTF-8 arena), after which the cursor
// moves, sorts and bookmarks without going back to the file. Edit/Insert/Post/Delete write
// the one row through its IID into the table the data set was given (TableName), so for
// those the statement must select that table's IID; reading works for any statement.
//
// Leaving a row that is being edited settles the edit first: a changed row is posted, an
// unchanged one cancelled. BeforeCancel may refuse the cancel (the user chose to stay on
// the row); then the move does not happen and returns false, and the edit stays.
//
// Usage:
//   q.SQL = "select * from BirthDay where FName=:n";
//   q.SetParam("n", name);
//   q.Open();
//   for (q.First(); !q.Eof(); q.Next()) use(q.FieldByName("FName").AsString());
class TADOQuery
{
public:
    // table: the table the data set writes; empty for a data set that only reads.
    explicit TADOQuery(TADOConnection* connection = nullptr, const QString& table = QString());
    ~TADOQuery();
    TADOQuery(const TADOQuery&) = delete;
    TADOQuery& operator=(const TADOQuery&) = delete;

    TADOConnection* Connection = nullptr;
    QString SQL;
    // Free for the program to use; RunSql keeps its busy mark here.
    int Tag = 0;

    // Parameters: SetParam("name", v) for ":name", AddParam(v) for the next "?".
    void SetParam(const QString& name, const QVariant& value);
    void AddParam(const QVariant& value);
    void ClearParams() { m_params.clear(); }
    void SetParams(const TParameters& params) { m_params = params; }
    const TParameters& Params() const { return m_params; }

    void Open();
    void Close();
    // Runs a statement without a result set; returns the number of changed rows.
    int ExecSQL();
    int RowsAffected() const { return m_rowsAffected; }
    bool Active() const { return m_state != TDataSetState::dsInactive; }
    TDataSetState State() const { return m_state; }

    // Cursor. RecNo counts from 1; 0 when the set is empty. The moves return false when
    // the edited row was kept (BeforeCancel refused), the cursor then stays where it is.
    int RecordCount() const { return static_cast<int>(m_order.size()); }
    bool IsEmpty() const { return m_order.empty(); }
    bool First();
    bool Last();
    bool Next();
    bool Prior();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    int RecNo() const;
    bool SetRecNo(int recNo);
    // Moves to the first row whose field equals value (text comparison for texts); false
    // when there is none, or the edited row was kept.
    bool Locate(const QString& fieldName, const QVariant& value);

    // Fields. FieldByName throws EDatabaseError for an unknown name (case-insensitive).
    int FieldCount() const { return static_cast<int>(m_names.size()); }
    QStringList FieldNames() const;
    int FieldIndex(const QString& name) const; // -1 when absent
    TField FieldByName(const QString& name);
    TField Fields(int index) { return TField(this, index); }

    // Client-side sort: "Field", "Field ASC", "Field DESC", or several joined by commas.
    // Empty restores the order of the statement. The current row stays current.
    bool SetSort(const QString& sort);
    QString Sort() const { return m_sort; }

    // Bookmarks name a row, not a position: they survive sorting.
    using TBookmark = std::int64_t;
    TBookmark GetBookmark() const;
    bool BookmarkValid(TBookmark b) const;
    bool GotoBookmark(TBookmark b);

    // Editing. Insert and Append leave the current row first, as a move does, and return
    // false when it was kept; Cancel returns false when BeforeCancel refused it.
    void Edit();
    bool Insert();
    bool Append();
    void Post();
    bool Cancel();
    void Delete();
    bool Modified() const { return m_modified; }

    // Events. AfterScroll fires when the current row changes, after Open and on every First/Last;
    // BeforeCancel before an edit is dropped, returning whether it may be dropped (false keeps
    // the edit and stops the move that wanted to drop it); OnStateChange (and the data
    // source's) when the state changes. Assign an empty function to silence one for a while.
    std::function<void(TADOQuery&)> AfterScroll;
    std::function<bool(TADOQuery&)> BeforeCancel;
    std::function<void(TADOQuery&)> OnStateChange;
    std::function<void(TADOQuery&)> AfterOpen;
    std::function<void(TADOQuery&)> AfterClose;
    std::function<void(TADOQuery&)> AfterPost;
    std::function<void(TADOQuery&)> AfterDelete;

    // The table Post and Delete write, whatever the statement reads from (a join, a view, a
    // computed list). Named by whoever opens the data set for editing; empty, the data set
    // cannot be edited. Kept when the statement changes.
    QString TableName() const { return m_table; }
    void SetTableName(const QString& table) { m_table = table; }

private:
    friend class TField;
    friend class TDataSource;

    using CellType = ColumnValue::Type;
    struct Cell
    {
        union {
            std::int64_t i;
            double d;
            struct
            {
                std::uint32_t offset;
                std::uint32_t length;
            } text;
        };
        CellType type;
    };

    // Field access from TField.
    const Cell& cell(int field) const;
    QVariant cellValue(int field) const;
    QString cellString(int field) const;
    std::int64_t cellInt(int field) const;
    bool cellBool(int field) const;
    bool cellIsNull(int field) const;
    void setFieldValue(int field, const QVariant& value);
    QString fieldName(int field) const { return m_names.at(field); }

    void readAll(sqlite3_stmt* stmt);
    Cell makeCell(const QVariant& v);
    Cell storeCell(const ColumnValue& v);
    void storeText(Cell& c, QByteArrayView utf8);
    void appendCells(const std::vector<QVariant>& values);
    void replaceCells(std::uint32_t row, const std::vector<QVariant>& values);
    std::vector<QVariant> rowValues(std::uint32_t row) const;
    QVariant valueOf(const Cell& c) const;
    int compareCells(const Cell& a, const Cell& b) const;
    std::uint32_t currentRow() const { return m_order[static_cast<size_t>(m_pos)]; }
    bool checkBrowseMode();
    bool editing() const { return m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert; }
    void setState(TDataSetState s);
    void scrolled();
    bool moveTo(int pos);
    bool moveToEnd(bool first);
    bool startInsert(bool atEnd);
    void applySort();
    void finishOpen();
    void startEdit(TDataSetState s, int insertPos);
    int iidField() const;
    void postInsert();
    void postEdit();

    TParameters m_params;
    TDataSetState m_state = TDataSetState::dsInactive;
    QStringList m_names;
    std::vector<Cell> m_cells;            // row-major, m_names.size() cells per row
    std::string m_arena;                  // UTF-8 texts of m_cells
    std::vector<std::uint32_t> m_order;   // visible rows in cursor order
    std::vector<std::uint32_t> m_natural; // rows in the statement's order (for Sort "")
    int m_pos = -1;
    bool m_eof = true;
    bool m_bof = true;
    QString m_sort;
    QString m_table;
    // Edit buffer, valid in dsEdit and dsInsert.
    std::vector<QVariant> m_buffer;
    std::vector<bool> m_changed;
    bool m_modified = false;
    int m_insertPos = -1;
    int m_posBeforeInsert = -1;
    TDataSource* m_source = nullptr;
    int m_rowsAffected = 0;
    QString m_namesSql; // the statement m_namesCache belongs to
    QStringList m_namesCache;
};
