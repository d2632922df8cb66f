#pragma once

#include "manager/AuxiliaryReminderCommand.h"

#include <QObject>
#include <functional>

class QAction;
class QMenu;
class QTableView;
class RecordGridModel;
class TDM1;

// The record list's commands for a newborn's auxiliary reminders and the bulk edits: the
// submenu "辅助提醒" of the list's context menu, the removal of the expired reminders and
// the sex guess. The keys of the reminder commands work only while the list has the
// keyboard focus (elsewhere Ctrl+X, Ctrl+W and the rest belong to the text boxes); the
// nine-month reminder has its key and no menu entry.
class AuxiliaryActions : public QObject
{
    Q_OBJECT

public:
    // order: the main grid's model, whose row order the batch delete window shows.
    AuxiliaryActions(TDM1& dm, QTableView* grid, const RecordGridModel* order, QWidget* window);

    // Settles the record being edited (asking whether to save); false keeps it and the
    // command does nothing.
    std::function<bool()> leaveEdit;
    // Records were added or deleted: the calendar counts its days again.
    std::function<void()> recordsChanged;
    // Rebuilds the list for the keyword after the batch delete window closed.
    std::function<void()> rebuildList;
    // The sex guess is over: the list goes back to its first row.
    std::function<void()> moveToFirstRow;

    void createHundredDays();
    void createFullMonth();
    void createHalfYear();
    void createNineMonths();
    void createAll();
    void deleteExpiredReminders();
    void guessSex();

private:
    QAction* make(const QString& text, const char* name, void (AuxiliaryActions::*command)());
    bool settled();
    void created(int count);

    TDM1& m_dm;
    const RecordGridModel* m_order;
    QWidget* m_window;
    AuxiliaryReminderCommand m_reminders;
};
