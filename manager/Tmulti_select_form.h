#pragma once

#include <QDialog>

class MultiSelectModel;
class QPushButton;
class QTableView;
class RecordGridModel;
class TDM1;

// The batch delete window: tick rows of the current result set and delete them together.
// Ticks live in the table's multiselcheck column while the window is open; every opening
// clears them all first, so only rows shown in this run can be deleted.
class Tmulti_select_form : public QDialog
{
    Q_OBJECT

public:
    // order: the main grid, whose row order the window shows (may be null).
    Tmulti_select_form(TDM1& dm, const RecordGridModel* order, QWidget* parent = nullptr);

    // The condition that selects the rows the window was opened for (SQL written by the
    // program, never data); empty when opened from the menu.
    QString m_filtertext;

    void invertTicks();         // "反选"
    void tickAll();             // "全选"
    void deleteTickedRecords(); // "删除所选"
    void toggleTick(const QModelIndex& index);

    bool deletedAny() const { return m_deleted; }
    MultiSelectModel* model() const { return m_model; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    enum class TickChange
    {
        All,
        Invert
    };
    void changeTicks(TickChange change);
    void reopen();
    void reloadRows();

    QTableView* m_tickGrid = nullptr;
    QPushButton* m_invertButton = nullptr;
    QPushButton* m_tickAllButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    TDM1& m_dm;
    const RecordGridModel* m_order;
    MultiSelectModel* m_model;
    bool m_opened = false;
    bool m_deleted = false;
};
