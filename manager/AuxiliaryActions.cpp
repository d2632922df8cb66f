/*
 * Builds the record list's auxiliary-reminder and bulk-edit actions and runs them. Each command
 * first calls settled, which lets the owner finish an edit in progress. It then does its work
 * through AuxiliaryReminderCommand, ExpiredReminderFilter or SexGuess. Finally it reports back
 * through whichever of the owner's callbacks are set.
 */
#include "manager/AuxiliaryActions.h"

#include "common/database/EDatabaseError.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "manager/ConnectAtBoundary.h"
#include "manager/ExpiredReminderFilter.h"
#include "manager/SexGuess.h"
#include "manager/Tmulti_select_form.h"

#include <QAction>
#include <QMenu>
#include <QShortcut>
#include <QTableView>

AuxiliaryActions::AuxiliaryActions(TDM1& dm, QTableView* grid, const RecordGridModel* order, QWidget* window)
    : QObject(window), m_dm(dm), m_order(order), m_window(window), m_reminders(dm, window)
{
    auto* submenu = new QMenu(QStringLiteral("辅助提醒"), grid);
    submenu->setObjectName(QStringLiteral("auxiliaryMenu"));
    // Holds the text, object name, key and handler of one keyed entry, so the four reminder
    // entries are all built the same way.
    struct Entry
    {
        const char* text;
        const char* name;
        QKeyCombination key;
        void (AuxiliaryActions::*command)();
    };
    const Entry entries[] = {
        {"创建百日提醒", "actionCreateHundredDayReminder", Qt::CTRL | Qt::Key_Q,
         &AuxiliaryActions::createHundredDays},
        {"创建满月提醒", "actionCreateFullMonthReminder", Qt::CTRL | Qt::Key_W,
         &AuxiliaryActions::createFullMonth},
        {"创建半年提醒", "actionCreateHalfYearReminder", Qt::CTRL | Qt::Key_D,
         &AuxiliaryActions::createHalfYear},
        {"为当前记录创建所有辅助提醒记录", "actionCreateAllReminders", Qt::CTRL | Qt::Key_X,
         &AuxiliaryActions::createAll},
    };
    for (const Entry& e : entries) {
        // make parents each action to this object, so the actions live as long as AuxiliaryActions
        // does.
        QAction* a = make(QString::fromUtf8(e.text), e.name, e.command);
        a->setShortcut(QKeySequence(e.key));
        // The submenu hangs in the list's context menu, so the list is the widget whose focus
        // the key needs.
        a->setShortcutContext(Qt::WidgetShortcut);
        submenu->addAction(a);
    }
    submenu->addSeparator();
    submenu->addAction(make(QStringLiteral("删除过期的辅助提醒"), "actionDeleteExpiredReminders",
                            &AuxiliaryActions::deleteExpiredReminders));

    // Not added to any menu: only the grid shortcut below triggers it.
    QAction* nineMonths = make(QStringLiteral("创建九个月提醒"), "actionCreateNineMonthReminder",
                               &AuxiliaryActions::createNineMonths);
    // A QShortcut on the grid with widget context fires Ctrl+F only while the grid has focus, and
    // it forwards to the action so the same handler runs.
    auto* nineMonthsKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), grid);
    nineMonthsKey->setObjectName(QStringLiteral("nineMonthReminderKey"));
    nineMonthsKey->setContext(Qt::WidgetShortcut);
    connect(nineMonthsKey, &QShortcut::activated, nineMonths, &QAction::trigger);

    grid->addAction(submenu->menuAction());
    grid->addAction(make(QStringLiteral("自分析性别"), "actionGuessSex", &AuxiliaryActions::guessSex));
}

QAction* AuxiliaryActions::make(const QString& text, const char* name, void (AuxiliaryActions::*command)())
{
    auto* a = new QAction(text, this);
    a->setObjectName(QString::fromLatin1(name));
    ConnectAtBoundary(a, &QAction::triggered, this, command);
    return a;
}

bool AuxiliaryActions::settled()
{
    // With no leaveEdit callback there is nothing to settle, so the command goes ahead.
    return !leaveEdit || leaveEdit();
}

void AuxiliaryActions::created(int count)
{
    // When nothing was created there is nothing to recount, so the callback is skipped for 0.
    if (count > 0 && recordsChanged)
        recordsChanged();
}

void AuxiliaryActions::createHundredDays()
{
    if (settled())
        created(m_reminders.createHundredDays() ? 1 : 0);
}

void AuxiliaryActions::createFullMonth()
{
    if (settled())
        created(m_reminders.createMonthOffset(AuxiliaryReminderCommand::fullMonth()) ? 1 : 0);
}

void AuxiliaryActions::createHalfYear()
{
    if (settled())
        created(m_reminders.createMonthOffset(AuxiliaryReminderCommand::halfYear()) ? 1 : 0);
}

void AuxiliaryActions::createNineMonths()
{
    if (settled())
        created(m_reminders.createMonthOffset(AuxiliaryReminderCommand::nineMonths()) ? 1 : 0);
}

void AuxiliaryActions::createAll()
{
    // createAll returns how many of its reminders were made, 0 to 3, so a partial success still
    // triggers the recount.
    if (settled())
        created(m_reminders.createAll());
}

void AuxiliaryActions::deleteExpiredReminders()
{
    if (!settled())
        return;
    QString filter;
    try {
        filter = ExpiredReminderFilter::setexpiredaux(m_dm);
    } catch (const EDatabaseError& e) {
        Dialogs::instance().message(Dialogs::Kind::Error, QStringLiteral("数据库操作失败：") + e.Message(),
                                    QString(), m_window);
    }
    if (!filter.isEmpty()) {
        Tmulti_select_form form(m_dm, m_order, m_window);
        form.m_filtertext = filter;
        form.exec();
        if (form.deletedAny() && recordsChanged)
            recordsChanged();
    }
    // The list is rebuilt even when the window was skipped or deleted nothing.
    if (rebuildList)
        rebuildList();
}

void AuxiliaryActions::guessSex()
{
    if (!settled())
        return;
    SexGuess::GuessAll(m_dm, m_window);
    if (moveToFirstRow)
        moveToFirstRow();
}
