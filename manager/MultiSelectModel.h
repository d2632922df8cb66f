#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <vector>

class TADOQuery;

// The batch delete window's rows: a snapshot of the record query with each record's tick
// (multiselcheck). Month and age read as in the main grid, through the same text functions.
class MultiSelectModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        ColCheck,
        ColName,
        ColBirth,
        ColYear,
        ColMonth,
        ColDay,
        ColCalendar,
        ColAge,
        ColPhone,
        ColumnCount
    };

    using QAbstractTableModel::QAbstractTableModel;

    // Reads the query's rows (cursor and scroll event untouched) in the order of the given
    // bookmarks, or in the query's order when none are given.
    void reload(TADOQuery& query, const std::vector<std::int64_t>& order = {});
    // The years the age column counts from; takes effect at the next reload.
    void setToday(int gregorianYear, int lunarYear);
    void setChecked(int row, bool checked);

    std::int64_t bookmarkAt(int row) const;
    qint64 iidAt(int row) const;
    bool checkedAt(int row) const;
    int checkedCount() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Row
    {
        std::int64_t bookmark = -1;
        qint64 iid = 0;
        bool checked = false;
        QString name, year, month, day, calendar, age, phone;
    };
    std::vector<Row> m_rows;
    int m_todayYear = 0;
    int m_todayLunarYear = 0;
};
