#pragma once

#include "common/records/BirthdayRow.h"
#include "manager/RecordColumns.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QCollatorSortKey>
#include <QHash>
#include <cstdint>
#include <vector>

class BirthdayRowReader;
class TADOQuery;

// The record grid's rows: a snapshot of the record query's result set, read once per
// (re)open, and its own sort order. Names, card numbers and the like sort by the Chinese
// collation (pinyin order); their collation keys are computed once per column and reused,
// so a title click only compares keys.
//
// The view row of a record is not the query's position: the query keeps the order of its
// statement and the grid maps rows to the query through bookmarks.
class RecordGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit RecordGridModel(QObject* parent = nullptr);

    // The years the age column counts from (read once, not while painting).
    void setToday(int gregorianYear, int lunarYear);

    // Reads every row of the query without moving its visible cursor or raising its scroll
    // event. Does nothing and returns false while the query is being edited.
    bool reload(TADOQuery& query);
    void clear();
    // Re-reads the query's current row, after it was posted. A row the grid did not have
    // yet (a new record) is put where the current sort places it.
    void refreshCurrentRow(TADOQuery& query);
    // Drops the row of a deleted record.
    void removeBookmark(std::int64_t bookmark);

    void sortBy(int column, bool ascending);
    int sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_ascending; }

    std::int64_t bookmarkAt(int row) const;
    int rowOfBookmark(std::int64_t bookmark) const; // -1 when not shown

    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    static constexpr int kNull = INT32_MIN;

    struct Row
    {
        std::int64_t bookmark = -1;
        BirthdayRow person;
        qint64 pointsValue = 0; // accountvalue when it is a number
        bool pointsIsNumber = false;
    };

    static Row readRow(TADOQuery& query, const BirthdayRowReader& reader);
    static QString intText(int value);
    static int monthOrder(int storedMonth);
    const QString& textOf(const Row& row, int column) const;
    int intOf(const Row& row, int column) const;
    bool lessThan(int a, int b) const;  // indexes into m_rows
    static bool sortsByKey(int column); // compared by collation keys
    void ensureKeys(int column);
    void applySort();
    void rebuildLookup();

    std::vector<Row> m_rows;               // the query's order
    std::vector<int> m_view;               // view row -> index into m_rows
    QHash<std::int64_t, int> m_byBookmark; // bookmark -> index into m_rows
    std::vector<QCollatorSortKey> m_keys[RecordColumnCount];
    QCollator m_collator;
    int m_sortColumn = ColName;
    bool m_ascending = true;
    int m_todayYear = 0;
    int m_todayLunarYear = 0;
};
