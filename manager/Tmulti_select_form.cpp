/*
 * Runs the batch delete window over the record query held by the data module. Ticks are stored in
 * the BirthDay table's multiselcheck column. The first show clears every tick. A row click writes
 * that one record and updates the model in place, while tick-all and invert write in bulk, reopen
 * the record query and rebuild the MultiSelectModel rows in the main grid's order. Delete removes
 * every ticked row with one statement, reopens the query and accepts, and deletedAny tells the
 * caller that rows are gone. Database errors appear as messages and leave the window open.
 */
#include "manager/Tmulti_select_form.h"

#include "common/database/EDatabaseError.h"
#include "common/database/JetDialect.h"
#include "common/database/RecordOperations.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/services/Lunar.h"
#include "manager/ConnectAtBoundary.h"
#include "manager/MultiSelectModel.h"
#include "manager/RecordGridModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

Tmulti_select_form::Tmulti_select_form(TDM1& dm, const RecordGridModel* order, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_order(order), m_model(new MultiSelectModel(this))
{
    const QDate today = TodayDate();
    // The lunar year can differ from the solar year near the turn of the year, so the model
    // receives both for today.
    m_model->setToday(today.year(), LunarOfDate(today).year);
    setWindowTitle(QStringLiteral("批量删除窗口"));
    resize(640, 480);
    auto* root = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    m_invertButton = new QPushButton(QStringLiteral("反选"), this);
    m_invertButton->setObjectName(QStringLiteral("invertButton"));
    m_tickAllButton = new QPushButton(QStringLiteral("全选"), this);
    m_tickAllButton->setObjectName(QStringLiteral("tickAllButton"));
    m_deleteButton = new QPushButton(QStringLiteral("删除所选"), this);
    m_deleteButton->setObjectName(QStringLiteral("deleteButton"));
    for (QPushButton* b : {m_invertButton, m_tickAllButton, m_deleteButton})
        buttons->addWidget(b);
    buttons->addStretch();
    root->addLayout(buttons);

    m_tickGrid = new QTableView(this);
    m_tickGrid->setObjectName(QStringLiteral("tickGrid"));
    m_tickGrid->setModel(m_model);
    m_tickGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tickGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tickGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tickGrid->horizontalHeader()->setSectionsMovable(true);
    m_tickGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_tickGrid->setColumnWidth(MultiSelectModel::ColName, 100);
    m_tickGrid->setColumnWidth(MultiSelectModel::ColYear, 52);
    m_tickGrid->setColumnWidth(MultiSelectModel::ColMonth, 30);
    m_tickGrid->setColumnWidth(MultiSelectModel::ColDay, 30);
    m_tickGrid->setColumnWidth(MultiSelectModel::ColAge, 63);
    // The birth and calendar columns stay in the model but are hidden from the view.
    m_tickGrid->setColumnHidden(MultiSelectModel::ColBirth, true);
    m_tickGrid->setColumnHidden(MultiSelectModel::ColCalendar, true);
    // Double-clicking a header fits that column to its contents.
    connect(m_tickGrid->horizontalHeader(), &QHeaderView::sectionDoubleClicked, m_tickGrid,
            &QTableView::resizeColumnToContents);
    root->addWidget(m_tickGrid);

    ConnectAtBoundary(m_invertButton, &QPushButton::clicked, this, &Tmulti_select_form::invertTicks);
    ConnectAtBoundary(m_tickAllButton, &QPushButton::clicked, this, &Tmulti_select_form::tickAll);
    ConnectAtBoundary(m_deleteButton, &QPushButton::clicked, this, &Tmulti_select_form::deleteTickedRecords);
    // A click anywhere in a row toggles that row's tick, run at an event boundary like the button
    // handlers.
    connect(m_tickGrid, &QTableView::clicked, this, [this](const QModelIndex& index) {
        RunAtEventBoundary([this, &index]() { toggleTick(index); }, this);
    });
}

void Tmulti_select_form::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormCreate runs on the first show only, so a window hidden and shown again keeps its ticks.
    if (!m_opened) {
        m_opened = true;
        FormCreate();
    }
}

void Tmulti_select_form::FormCreate()
{
    try {
        // The empty condition clears multiselcheck on every row of the table, not only the shown
        // ones, before any row is displayed.
        UpdateField(m_dm, QStringLiteral("BirthDay"), QStringLiteral("multiselcheck"),
                    JetDialect::literal(false), QString());
        reopen();
    } catch (const EDatabaseError& e) {
        Dialogs::instance().message(Dialogs::Kind::Error, QStringLiteral("数据库操作失败：") + e.Message(),
                                    QString(), this);
    }
    // Rows are reloaded even after a failure, so the grid still shows whatever the query now
    // holds.
    reloadRows();
}

// The record query is read again with its current row kept; the main grid keeps its own
// sort through the query's reopen.
void Tmulti_select_form::reopen()
{
    TADOQuery& q = m_dm.RecordQuery;
    if (!q.Active())
        return;
    // The current record's IID is kept so the query can return to it after Close and Open; an
    // empty query keeps nothing, and Locate is then skipped.
    const QVariant iid = q.IsEmpty() ? QVariant() : q.FieldByName(QStringLiteral("IID")).Value();
    q.Close();
    q.Open();
    if (iid.isValid())
        q.Locate(QStringLiteral("IID"), iid);
}

void Tmulti_select_form::reloadRows()
{
    // Bookmarks are collected in the main grid's row order; with no grid the list is passed to the
    // model empty.
    std::vector<std::int64_t> order;
    if (m_order) {
        order.reserve(static_cast<size_t>(m_order->rowCount()));
        for (int r = 0; r < m_order->rowCount(); ++r)
            order.push_back(m_order->bookmarkAt(r));
    }
    m_model->reload(m_dm.RecordQuery, order);
}

void Tmulti_select_form::toggleTick(const QModelIndex& index)
{
    const int row = index.row();
    TADOQuery& q = m_dm.RecordQuery;
    try {
        // The query is moved to the clicked row by its bookmark before Edit, so Post changes that
        // record only.
        q.GotoBookmark(m_model->bookmarkAt(row));
        const bool ticked = !m_model->checkedAt(row);
        q.Edit();
        q.FieldByName(QStringLiteral("multiselcheck")).SetAsBoolean(ticked);
        q.Post();
        m_model->setChecked(row, ticked);
    } catch (const EDatabaseError& e) {
        // Cancel drops any pending edit so the query does not stay in edit state; the model's tick
        // stays as it was because setChecked comes after Post.
        q.Cancel();
        Dialogs::instance().message(Dialogs::Kind::Error, QStringLiteral("数据库操作失败：") + e.Message(),
                                    QString(), this);
    }
}

void Tmulti_select_form::changeTicks(TickChange change)
{
    const QString value =
        change == TickChange::All ? JetDialect::literal(true) : QStringLiteral("NOT multiselcheck");
    try {
        // With a filter, the update runs on that condition in the table; without one, only the
        // model's current rows are changed, by their IIDs.
        if (!m_filtertext.isEmpty()) {
            UpdateField(m_dm, QStringLiteral("BirthDay"), QStringLiteral("multiselcheck"), value,
                        m_filtertext);
        } else {
            // Exactly the rows shown: the current result set, one bound key at a time in
            // one transaction.
            TADOConnection& c = m_dm.TotalADOConnection;
            const QString sql =
                change == TickChange::All
                    ? QStringLiteral("UPDATE BirthDay SET multiselcheck=-1 WHERE IID=?")
                    : QStringLiteral("UPDATE BirthDay SET multiselcheck=CASE WHEN multiselcheck<>0 "
                                     "THEN 0 ELSE -1 END WHERE IID=?");
            c.BeginTrans();
            try {
                for (int r = 0; r < m_model->rowCount(); ++r)
                    c.Execute(sql, {{QString(), m_model->iidAt(r)}});
                c.CommitTrans();
            } catch (...) {
                c.RollbackTrans();
                throw;
            }
        }
        reopen();
    } catch (const EDatabaseError& e) {
        Dialogs::instance().message(Dialogs::Kind::Error, QStringLiteral("数据库操作失败：") + e.Message(),
                                    QString(), this);
    }
    // Rows are reloaded whether or not the update succeeded, so the grid matches the table.
    reloadRows();
}

void Tmulti_select_form::invertTicks()
{
    changeTicks(TickChange::Invert);
}

void Tmulti_select_form::tickAll()
{
    changeTicks(TickChange::All);
}

void Tmulti_select_form::deleteTickedRecords()
{
    if (Dialogs::instance().ask(QStringLiteral("记录删除后无法恢复，确认要删除吗?"), Dialogs::Buttons::YesNo,
                                QString(), this) != Dialogs::Answer::Yes)
        return;
    try {
        // The delete covers the whole table by the tick condition. That limits it to this run's
        // rows only because FormCreate cleared every tick when the window opened.
        m_dm.TotalADOConnection.Execute(QStringLiteral("DELETE FROM BirthDay WHERE ") +
                                        JetDialect::isTrueCondition(u"multiselcheck"));
        // The flag is set before the reopen, so a failing reopen still reports that rows were
        // deleted.
        m_deleted = true;
        TADOQuery& q = m_dm.RecordQuery;
        if (q.Active()) {
            q.Close();
            q.Open();
        }
    } catch (const EDatabaseError& e) {
        Dialogs::instance().message(Dialogs::Kind::Error, QStringLiteral("数据库操作失败：") + e.Message(),
                                    QString(), this);
        // On error the window stays open; accept is reached only after both the delete and the
        // reopen succeed.
        return;
    }
    accept();
}
