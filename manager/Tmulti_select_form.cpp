#include "manager/Tmulti_select_form.h"

#include "common/database/EDatabaseError.h"
#include "common/database/JetDialect.h"
#include "common/database/RecordOperations.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/services/Lunar.h"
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
    m_model->setToday(today.year(), LunarOfDate(today).year);
    setWindowTitle(QStringLiteral("批量删除窗口"));
    resize(640, 480);
    auto* root = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("反选"), this);
    Button2 = new QPushButton(QStringLiteral("全选"), this);
    Button3 = new QPushButton(QStringLiteral("删除所选"), this);
    for (QPushButton* b : {Button1, Button2, Button3})
        buttons->addWidget(b);
    buttons->addStretch();
    root->addLayout(buttons);

    DBGrid1 = new QTableView(this);
    DBGrid1->setModel(m_model);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->horizontalHeader()->setSectionsMovable(true);
    DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBGrid1->setColumnWidth(MultiSelectModel::ColName, 100);
    DBGrid1->setColumnWidth(MultiSelectModel::ColYear, 52);
    DBGrid1->setColumnWidth(MultiSelectModel::ColMonth, 30);
    DBGrid1->setColumnWidth(MultiSelectModel::ColDay, 30);
    DBGrid1->setColumnWidth(MultiSelectModel::ColAge, 63);
    DBGrid1->setColumnHidden(MultiSelectModel::ColBirth, true);
    DBGrid1->setColumnHidden(MultiSelectModel::ColCalendar, true);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionDoubleClicked, DBGrid1,
            &QTableView::resizeColumnToContents);
    root->addWidget(DBGrid1);

    connect(Button1, &QPushButton::clicked, this, &Tmulti_select_form::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tmulti_select_form::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tmulti_select_form::Button3Click);
    connect(DBGrid1, &QTableView::clicked, this, &Tmulti_select_form::DBGrid1CellClick);
}

void Tmulti_select_form::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_opened) {
        m_opened = true;
        FormCreate();
    }
}

void Tmulti_select_form::FormCreate()
{
    try {
        UpdateField(m_dm, QStringLiteral("BirthDay"), QStringLiteral("multiselcheck"),
                    JetDialect::literal(false), QString());
        reopen();
    } catch (const EDatabaseError& e) {
        Dialogs::instance().message(Dialogs::Kind::Error, QStringLiteral("数据库操作失败：") + e.Message(),
                                    QString(), this);
    }
    reloadRows();
}

// The record query is read again with its current row kept; the main grid keeps its own
// sort through the query's reopen.
void Tmulti_select_form::reopen()
{
    TADOQuery& q = m_dm.RecordQuery;
    if (!q.Active())
        return;
    const QVariant iid = q.IsEmpty() ? QVariant() : q.FieldByName(QStringLiteral("IID")).Value();
    q.Close();
    q.Open();
    if (iid.isValid())
        q.Locate(QStringLiteral("IID"), iid);
}

void Tmulti_select_form::reloadRows()
{
    std::vector<std::int64_t> order;
    if (m_order) {
        order.reserve(static_cast<size_t>(m_order->rowCount()));
        for (int r = 0; r < m_order->rowCount(); ++r)
            order.push_back(m_order->bookmarkAt(r));
    }
    m_model->reload(m_dm.RecordQuery, order);
}

void Tmulti_select_form::DBGrid1CellClick(const QModelIndex& index)
{
    const int row = index.row();
    TADOQuery& q = m_dm.RecordQuery;
    try {
        q.GotoBookmark(m_model->bookmarkAt(row));
        const bool ticked = !m_model->checkedAt(row);
        q.Edit();
        q.FieldByName(QStringLiteral("multiselcheck")).SetAsBoolean(ticked);
        q.Post();
        m_model->setChecked(row, ticked);
    } catch (const EDatabaseError& e) {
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
    reloadRows();
}

void Tmulti_select_form::Button1Click()
{
    changeTicks(TickChange::Invert);
}

void Tmulti_select_form::Button2Click()
{
    changeTicks(TickChange::All);
}

void Tmulti_select_form::Button3Click()
{
    if (Dialogs::instance().ask(QStringLiteral("记录删除后无法恢复，确认要删除吗?"), Dialogs::Buttons::YesNo,
                                QString(), this) != Dialogs::Answer::Yes)
        return;
    try {
        m_dm.TotalADOConnection.Execute(QStringLiteral("DELETE FROM BirthDay WHERE ") +
                                        JetDialect::isTrueCondition(u"multiselcheck"));
        m_deleted = true;
        TADOQuery& q = m_dm.RecordQuery;
        if (q.Active()) {
            q.Close();
            q.Open();
        }
    } catch (const EDatabaseError& e) {
        Dialogs::instance().message(Dialogs::Kind::Error, QStringLiteral("数据库操作失败：") + e.Message(),
                                    QString(), this);
        return;
    }
    accept();
}
