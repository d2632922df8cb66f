#pragma once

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
// moves, sorts and bookmarks without going back to the file. Edit/Insert/Post write the
// one row through its IID, so the statement must select a single table with IID for
// those; reading works for any statement.
//
// Usage:
//   q.SQL = "select * from BirthDay where FName=:n";
//   q.SetParam("n", name);
//   q.Open();
//   for (q.First(); !q.Eof(); q.Next()) use(q.FieldByName("FName").AsString());
class TADOQuery
{
public:
    explicit TADOQuery(TADOConnection* connection = nullptr);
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

    // Cursor. RecNo counts from 1; 0 when the set is empty.
    int RecordCount() const { return static_cast<int>(m_order.size()); }
    bool IsEmpty() const { return m_order.empty(); }
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    int RecNo() const;
    void SetRecNo(int recNo);
    // Moves to the first row whose field equals value (text comparison for texts).
    bool Locate(const QString& fieldName, const QVariant& value);

    // Fields. FieldByName throws EDatabaseError for an unknown name (case-insensitive).
    int FieldCount() const { return static_cast<int>(m_names.size()); }
    QStringList FieldNames() const;
    int FieldIndex(const QString& name) const; // -1 when absent
    TField FieldByName(const QString& name);
    TField Fields(int index) { return TField(this, index); }

    // Client-side sort: "Field", "Field ASC", "Field DESC", or several joined by commas.
    // Empty restores the order of the statement. The current row stays current.
    void SetSort(const QString& sort);
    QString Sort() const { return m_sort; }

    // Bookmarks name a row, not a position: they survive sorting.
    using TBookmark = std::int64_t;
    TBookmark GetBookmark() const;
    bool BookmarkValid(TBookmark b) const;
    void GotoBookmark(TBookmark b);

    // Editing.
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    bool Modified() const { return m_modified; }

    // Events. AfterScroll fires when the current row changes, after Open and on every First/Last;
    // BeforeCancel before an edit is dropped; OnStateChange (and the data source's) when the
    // state changes. Assign an empty function to silence one for a while.
    std::function<void(TADOQuery&)> AfterScroll;
    std::function<void(TADOQuery&)> BeforeCancel;
    std::function<void(TADOQuery&)> OnStateChange;
    std::function<void(TADOQuery&)> AfterOpen;
    std::function<void(TADOQuery&)> AfterClose;
    std::function<void(TADOQuery&)> AfterPost;
    std::function<void(TADOQuery&)> AfterDelete;

    // The table written by Post/Delete: the first name after FROM.
    QString TableName() const { return m_table; }

private:
    friend class TField;
    friend class TDataSource;

    enum class CellType : std::uint8_t
    {
        Null,
        Integer,
        Real,
        Text
    };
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
    void appendCells(const std::vector<QVariant>& values);
    void replaceCells(std::uint32_t row, const std::vector<QVariant>& values);
    std::vector<QVariant> rowValues(std::uint32_t row) const;
    QVariant valueOf(const Cell& c) const;
    int compareCells(const Cell& a, const Cell& b) const;
    std::uint32_t currentRow() const { return m_order[static_cast<size_t>(m_pos)]; }
    void checkBrowseMode();
    bool editing() const { return m_state == TDataSetState::dsEdit || m_state == TDataSetState::dsInsert; }
    void setState(TDataSetState s);
    void scrolled();
    void moveTo(int pos);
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
    QString m_namesSql; // the statement m_namesCache and m_tableCache belong to
    QStringList m_namesCache;
    QString m_tableCache;
};
