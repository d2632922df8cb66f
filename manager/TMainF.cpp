/*
 * Builds and runs the main window for the records of people and their birthdays: a grid over the
 * record query with a detail panel beside it, a month calendar page, menus, a tool bar and a
 * status bar. The data module's events and the record query's open, close, post and delete hooks
 * keep the grid model and the panel in step with the query's current row. Panel edits put the
 * query into edit state. Leaving that state goes through OnBeforeCancel, which asks whether to
 * save unless m_silentCancel is set. Commands that reopen or change the list call leaveEditState
 * first and do nothing when the user stays on the edit. The close query, the SIGTERM close and the
 * logout share canClose, settleEditWithoutAsking and the m_closeAccepted flag.
 */
#include "manager/TMainF.h"

#include "common/database/BirthdayRowReader.h"
#include "common/database/EDatabaseError.h"
#include "common/database/RecordOperations.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/records/BirthdayColumns.h"
#include "common/services/Lunar.h"
#include "common/services/ServiceControl.h"
#include "common/settings/ERegistryException.h"
#include "common/settings/TAppSettings.h"
#include "common/settings/TRegistryEx.h"
#include "maker/orv_common/orv_common.h"
#include "manager/AddPointsCommand.h"
#include "manager/AuxiliaryActions.h"
#include "manager/CalendarPage.h"
#include "manager/ConnectAtBoundary.h"
#include "manager/ExchangeActions.h"
#include "manager/RecordColumns.h"
#include "manager/RecordForm.h"
#include "manager/RecordGridDelegate.h"
#include "manager/RecordGridModel.h"
#include "manager/RecordTexts.h"
#include "manager/TNewBthDayF.h"
#include "manager/TOptionsForm.h"
#include "manager/TaboutForm.h"
#include "manager/Tmulti_select_form.h"
#include "manager/UpdateCheck.h"
#include "manager/WebAddresses.h"
#include "manager/controls/TVekDatePicker.h"
#include "platform/Clock.h"
#include "platform/Launcher.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Shown in the panel's hint label whenever the record query has no rows.
const QString kNoDataHint = QStringLiteral("当前没有数据，请点击“添加”按钮添加新记录!");
// onNoteEdited cuts the note down to this many characters.
constexpr int kMemoMaxLength = 2048;
constexpr int kSlideMs = 150;

} // namespace

// The order matters. The model must exist before the grid is given it. The update check must exist
// before buildMenus places its action. buildMenus uses the grid built by buildListPage. FormCreate
// needs all of these.
TMainF::TMainF(TDM1& dm, QWidget* parent)
    : QMainWindow(parent), m_dm(dm), m_settings(dm.Settings()), m_lookups(dm)
{
    setWindowTitle(UpdateCheck::MainTitle());
    m_model = new RecordGridModel(this);
    m_updateCheck = new UpdateCheck(m_settings, this);
    // Lets the update check see that the window has accepted its close.
    m_updateCheck->windowClosing = [this]() { return m_closing; };
    buildActions();
    buildListPage();
    buildMenus();
    FormCreate();
}

TMainF::~TMainF()
{
    // The calendar page's counting is stopped before the data module callbacks are unhooked, and
    // both happen while the window still exists.
    m_calendarPage->stopCount(); // its worker goes before the data module
    // Every hook captures this; clearing them keeps the data module from calling into a destroyed
    // window.
    unhookDataModule();
}

// ---- construction --------------------------------------------------------------------------

void TMainF::buildActions()
{
    // Each action is owned by the window and carries an object name, so it can be found by that
    // name; its trigger goes through ConnectAtBoundary.
    auto make = [this](const QString& text, const char* name, auto command) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        ConnectAtBoundary(a, &QAction::triggered, this, command);
        return a;
    };
    m_actionAddRecord = make(QStringLiteral("添加"), "actionAddRecord", &TMainF::addRecord);
    m_actionAddRecord->setShortcut(QKeySequence(Qt::Key_Insert));
    m_actionDeleteRecord = make(QStringLiteral("删除"), "actionDeleteRecord", &TMainF::deleteCurrentRecord);
    m_actionDeleteRecord->setShortcut(QKeySequence(Qt::Key_Delete));
    m_actionSaveRecord = make(QStringLiteral("保存"), "actionSaveRecord", &TMainF::saveRecord);
    m_actionSaveRecord->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_actionShowRecent = make(QStringLiteral("最近生日"), "actionShowRecent", &TMainF::toggleRecentView);
    m_actionShowRecent->setCheckable(true);
    m_actionToggleSearch = make(QStringLiteral("搜索"), "actionToggleSearch", &TMainF::toggleSearchBar);
    m_actionToggleSearch->setShortcut(QKeySequence(Qt::Key_F3));
    // Exit goes through QWidget::close, so it runs closeEvent and the close query like any other
    // close.
    m_actionExit = make(QStringLiteral("退出"), "actionExit", &QWidget::close);
    // The support button and the forum entry both open the support page.
    m_actionOpenSupport = make(QStringLiteral("服务支持"), "actionOpenSupport", &TMainF::openForum);
    m_actionDeleteTicked =
        make(QStringLiteral("批量删除 "), "actionDeleteTicked", &TMainF::deleteTickedRecords);
    m_actionCheckBirthdays =
        make(QStringLiteral("检查最新生日"), "actionCheckBirthdays", &TMainF::checkBirthdaysNow);
    m_actionOpenHomePage = make(QStringLiteral("官方网站"), "actionOpenHomePage", &TMainF::openHomePage);
    m_actionOpenForum = make(QStringLiteral("软件论坛"), "actionOpenForum", &TMainF::openForum);
    m_actionShowAbout = make(QStringLiteral("关于这个程序"), "actionShowAbout", &TMainF::showAbout);
    m_actionShowOptions = make(QStringLiteral("选项..."), "actionShowOptions", &TMainF::showOptions);
}

void TMainF::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("文件"));
    file->addAction(m_actionExit);
    wireExchangeCommands(file);
    QMenu* edit = menuBar()->addMenu(QStringLiteral("编辑"));
    edit->addAction(m_actionDeleteRecord);
    edit->addAction(m_actionDeleteTicked);
    QMenu* func = menuBar()->addMenu(QStringLiteral("功能"));
    func->addAction(m_actionAddRecord);
    func->addAction(m_actionSaveRecord);
    QMenu* view = menuBar()->addMenu(QStringLiteral("查看"));
    view->addAction(m_actionShowRecent);
    view->addAction(m_actionCheckBirthdays);
    menuBar()->addMenu(QStringLiteral("设置"))->addAction(m_actionShowOptions);
    QMenu* help = menuBar()->addMenu(QStringLiteral("帮助"));
    help->addAction(QStringLiteral("帮助"))->setEnabled(false);
    help->addAction(m_updateCheck->updateAction());
    help->addAction(m_actionOpenHomePage);
    help->addAction(m_actionOpenForum);
    help->addSeparator();
    help->addAction(m_actionShowAbout);

    QToolBar* tools = addToolBar(QStringLiteral("工具栏"));
    tools->setObjectName(QStringLiteral("mainToolBar"));
    tools->setMovable(false);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction* a : {m_actionAddRecord, m_actionDeleteRecord, m_actionSaveRecord, m_actionShowRecent,
                       m_actionToggleSearch, m_actionOpenSupport, m_actionExit})
        tools->addAction(a);
    m_updateCheck->placeButtonOn(tools);

    // A right click on the grid shows the grid's own actions, which is only the delete command.
    m_recordGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_recordGrid->addAction(m_actionDeleteRecord);
    wireAuxiliaryCommands();
}

void TMainF::wireExchangeCommands(QMenu* file)
{
    m_exchange = new ExchangeActions(m_dm, this);
    m_exchange->addTo(file, m_actionExit);
    // An import runs only when the edited record has been settled, and afterwards the calendar
    // marks are counted again.
    m_exchange->importCommand().beforeImport = [this]() { return leaveEditState(); };
    m_exchange->importCommand().afterImport = [this]() { m_calendarMarksValid = false; };
    m_exchange->exportCommands().recentViewOn = [this]() { return m_actionShowRecent->isChecked(); };
    // canClose uses this to run the full export when the user accepts the backup suggestion.
    SaveAllToAction = [this]() { m_exchange->exportCommands().SaveAllToActionExecute(); };
}

void TMainF::wireAuxiliaryCommands()
{
    m_auxiliary = new AuxiliaryActions(m_dm, m_recordGrid, m_model, this);
    m_auxiliary->leaveEdit = [this]() { return leaveEditState(); };
    m_auxiliary->recordsChanged = [this]() { m_calendarMarksValid = false; };
    // updatequery ignores the keyword text while the search bar is hidden.
    m_auxiliary->rebuildList = [this]() { updatequery(m_keywordEdit->text()); };
    m_auxiliary->moveToFirstRow = [this]() { moveToTopRow(); };
}

void TMainF::OfferImport(const QString& path)
{
    m_exchange->importCommand().ImportOffered(path);
}

void TMainF::buildListPage()
{
    m_pageTabs = new QTabWidget(this);
    m_pageTabs->setObjectName(QStringLiteral("pageTabs"));
    auto* listPage = new QWidget(m_pageTabs);
    auto* listLayout = new QHBoxLayout(listPage);
    listLayout->setContentsMargins(2, 2, 2, 2);

    auto* left = new QWidget(listPage);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    leftLayout->addWidget(buildSearchBar(left));

    m_recordGrid = new QTableView(left);
    m_recordGrid->setObjectName(QStringLiteral("recordGrid"));
    m_recordGrid->setModel(m_model);
    // Rows are selected whole, one at a time, and cells are never edited in place; editing happens
    // in the detail panel.
    m_recordGrid->setItemDelegate(new RecordGridDelegate(m_recordGrid));
    m_recordGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_recordGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_recordGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_recordGrid->setShowGrid(true);
    m_recordGrid->setSortingEnabled(false);
    m_recordGrid->verticalHeader()->hide();
    m_recordGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_recordGrid->verticalHeader()->setDefaultSectionSize(m_recordGrid->fontMetrics().height() + 6);
    m_recordGrid->horizontalHeader()->setSectionsClickable(true);
    m_recordGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_recordGrid->horizontalHeader()->setHighlightSections(false);
    m_recordGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Columns whose configured width is 0 or less keep the view's default width.
    for (int c = 0; c < RecordColumnCount; ++c) {
        const int w = RecordColumns::width(c);
        if (w > 0)
            m_recordGrid->setColumnWidth(c, w);
    }
    m_recordGrid->setColumnHidden(ColBirth, true);
    // A header click sorts on the client through sortByColumn; the view's own sorting is off.
    connect(m_recordGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { RunAtEventBoundary([this, column]() { sortByColumn(column); }, this); });
    connect(m_recordGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // The row number is captured by value, and gridRowChanged turns it into a move of
                // the record query.
                RunAtEventBoundary([this, row = current.row()]() { gridRowChanged(row); }, this);
            });
    leftLayout->addWidget(m_recordGrid, 1);
    listLayout->addWidget(left, 1);
    listLayout->addWidget(buildPanel());

    m_pageTabs->addTab(listPage, QStringLiteral("普通视图"));
    // The page receives a getter and a setter for m_calendarMarksValid. Every command that changes
    // records sets the flag to false so the page marks its days again.
    m_calendarPage = new CalendarPage(
        m_dm,
        {[this]() { return m_calendarMarksValid; }, [this](bool valid) { m_calendarMarksValid = valid; }},
        m_pageTabs);
    m_calendarPage->setObjectName(QStringLiteral("calendarPage"));
    m_calendarPage->watchResizesOf(this);
    m_pageTabs->addTab(m_calendarPage, QStringLiteral("月历视图"));
    connect(m_pageTabs, &QTabWidget::currentChanged, this,
            [this](int index) { RunAtEventBoundary([this, index]() { pageShown(index); }, this); });
    setCentralWidget(m_pageTabs);

    // The status labels appear from left to right in creation order: state, record count, today.
    auto statusLabel = [this](const char* labelName, int minWidth) {
        auto* label = new QLabel(statusBar());
        label->setObjectName(QString::fromLatin1(labelName));
        label->setMinimumWidth(minWidth);
        statusBar()->addWidget(label);
        return label;
    };
    m_stateStatusLabel = statusLabel("stateStatusLabel", 50);
    m_countStatusLabel = statusLabel("countStatusLabel", 150);
    m_todayStatusLabel = statusLabel("todayStatusLabel", 200);
}

QWidget* TMainF::buildSearchBar(QWidget* parent)
{
    m_searchBar = new QWidget(parent);
    m_searchBar->setObjectName(QStringLiteral("searchBar"));
    m_searchBar->setAutoFillBackground(true);
    QPalette searchPalette = m_searchBar->palette();
    searchPalette.setColor(QPalette::Window, QColor(242, 242, 242));
    m_searchBar->setPalette(searchPalette);
    auto* searchRow = new QHBoxLayout(m_searchBar);
    searchRow->setContentsMargins(6, 4, 6, 4);
    searchRow->addWidget(new QLabel(QStringLiteral("关键字"), m_searchBar));
    m_keywordEdit = new QLineEdit(m_searchBar);
    m_keywordEdit->setObjectName(QStringLiteral("keywordEdit"));
    m_keywordEdit->setMaximumWidth(220);
    searchRow->addWidget(m_keywordEdit);
    m_keywordHintLabel = new QLabel(QStringLiteral("<-在此输入"), m_searchBar);
    m_keywordHintLabel->setObjectName(QStringLiteral("keywordHintLabel"));
    m_keywordHintLabel->setStyleSheet(QStringLiteral("color: blue"));
    searchRow->addWidget(m_keywordHintLabel);
    searchRow->addStretch();
    // The bar starts hidden, matching m_searchShown, which slideSearchBar and toggleSearchBar flip
    // together.
    m_searchBar->hide();
    connect(m_keywordEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        RunAtEventBoundary([this, &text]() { onKeywordEdited(text); }, this);
    });

    // The bar slides in and out as a visible hint of where it comes from and goes to.
    m_searchSlide = new QPropertyAnimation(m_searchBar, "maximumHeight", this);
    m_searchSlide->setDuration(kSlideMs);
    // When a slide ends, a closed bar is hidden. The height limit then goes back to unlimited, so
    // the layout sizes the bar normally until the next slide sets it.
    connect(m_searchSlide, &QPropertyAnimation::finished, this, [this]() {
        if (!m_searchShown)
            m_searchBar->hide();
        m_searchBar->setMaximumHeight(QWIDGETSIZE_MAX);
    });
    return m_searchBar;
}

QWidget* TMainF::buildPanel()
{
    auto* panel = new QWidget(this);
    // The panel keeps a fixed width, and the grid takes the rest of the row.
    panel->setFixedWidth(280);
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(4, 0, 0, 0);

    m_panel = new RecordForm(RecordForm::Place::DetailPanel, panel);
    m_panel->setObjectName(QStringLiteral("recordPanel"));
    box->addWidget(m_panel, 1);

    m_saveButton = new QPushButton(QStringLiteral("保存"), panel);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    ConnectAtBoundary(m_saveButton, &QPushButton::clicked, this, &TMainF::saveRecord);
    box->addWidget(m_saveButton);
    m_panelHintLabel = new QLabel(panel);
    m_panelHintLabel->setObjectName(QStringLiteral("panelHintLabel"));
    m_panelHintLabel->setWordWrap(true);
    m_panelHintLabel->setStyleSheet(QStringLiteral("color: red"));
    box->addWidget(m_panelHintLabel);

    // Edits in the panel reach the window only through these signals; OnTableScroll blocks them
    // while it fills the panel.
    ConnectAtBoundary(m_panel, &RecordForm::fieldEdited, this, &TMainF::onRecordFieldEdited);
    ConnectAtBoundary(m_panel, &RecordForm::noteEdited, this, &TMainF::onNoteEdited);
    ConnectAtBoundary(m_panel, &RecordForm::sexChosen, this, &TMainF::onSexChosen);
    ConnectAtBoundary(m_panel, &RecordForm::addPointsClicked, this, &TMainF::addPoints);
    return panel;
}

QString TMainF::placementKey() const
{
    // For example, a RegistryKey of "Software\X" gives "Software\X\FormPlacement".
    return m_settings.RegistryKey + QStringLiteral("\\FormPlacement");
}

void TMainF::restorePlacement()
{
    // The default size is set first, so it stays in effect when the key or the saved geometry is
    // missing.
    resize(980, 640);
    TRegistryEx reg;
    if (!reg.OpenKeyReadOnly(placementKey()))
        return;
    if (const auto saved = reg.ReadBinaryData(QStringLiteral("MainF")))
        restoreGeometry(*saved);
}

void TMainF::savePlacement()
{
    try {
        TRegistryEx reg;
        // The key is created when missing. Any registry error is swallowed, so closing never fails
        // on it.
        if (!reg.OpenKey(placementKey(), true))
            return;
        reg.WriteBinaryData(QStringLiteral("MainF"), saveGeometry());
        reg.CloseKey();
    } catch (const ERegistryException&) {
        // The window opens at its default place next time.
    }
}

void TMainF::FormCreate()
{
    m_panel->pointsEdit()->setReadOnly(m_settings.m_total_count_readonly);
    restorePlacement();
    // After the restore, the size is clamped to the primary screen's work area: a saved 1200×900
    // on a 1024×738 work area becomes 1024×738.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect work = screen->availableGeometry();
        resize(std::min(width(), work.width()), std::min(height(), work.height()));
    }

    const QDate today = TodayDate();
    countAgesFrom(today);
    // Paint events of the grid's viewport reach eventFilter, which checks whether the day has
    // changed.
    m_recordGrid->viewport()->installEventFilter(this);

    m_sortColumn = RecordColumns::validSortColumn(m_settings.orderindex);
    // Every column starts descending and only the saved column takes its saved direction. The
    // first click on any other column therefore toggles it to ascending.
    m_ascendingByColumn.fill(false);
    m_ascendingByColumn[static_cast<size_t>(m_sortColumn)] = m_settings.orderasc;
    applySort();

    hookDataModule();
    // The query may have been opened before hookDataModule, when no AfterOpen hook was set, so the
    // model reads it here.
    if (m_dm.RecordQuery.Active())
        m_model->reload(m_dm.RecordQuery);
    // ShowDBStatus hides the hint label; OnTableScroll runs after it, so a no-data hint still
    // shows.
    ShowDBStatus(m_dm.RecordSource);
    moveToTopRow();
    // This fills the panel and the count even when moveToTopRow did not move the query.
    OnTableScroll(m_dm.RecordQuery);

    m_todayStatusLabel->setText(RecordTexts::todayText(today));
    m_pageTabs->setCurrentIndex(0);
    m_updateCheck->checkAtStart();
}

void TMainF::hookDataModule()
{
    m_dm.OnTableScroll = [this](TADOQuery& q) { OnTableScroll(q); };
    m_dm.OnDbStateChange = [this](TDataSource& s) { OnDbStateChange(s); };
    m_dm.OnBeforeCancel = [this](TADOQuery& q) { return OnBeforeCancel(q); };
    // The grid's rows follow every (re)open of the record query, whoever opens it (the
    // list commands, the repair, the maintenance operations).
    TADOQuery& q = m_dm.RecordQuery;
    // Each opening re-reads all rows into the model, whoever opens the query.
    q.AfterOpen = [this](TADOQuery& query) { m_model->reload(query); };
    q.AfterClose = [this](TADOQuery&) { m_model->clear(); };
    q.AfterPost = [this](TADOQuery& query) { m_model->refreshCurrentRow(query); };
    // deleteCurrentRecord stores the deleted row's bookmark just before Delete. If the query still
    // accepts that bookmark, the whole model is reloaded; otherwise only that bookmark's row is
    // removed.
    q.AfterDelete = [this](TADOQuery& query) {
        if (query.BookmarkValid(m_currentBookmark))
            m_model->reload(query);
        else
            m_model->removeBookmark(m_currentBookmark);
    };
}

void TMainF::unhookDataModule()
{
    m_dm.OnTableScroll = nullptr;
    m_dm.OnDbStateChange = nullptr;
    m_dm.OnBeforeCancel = nullptr;
    TADOQuery& q = m_dm.RecordQuery;
    q.AfterOpen = nullptr;
    q.AfterClose = nullptr;
    q.AfterPost = nullptr;
    q.AfterDelete = nullptr;
}

// ---- data module events ----------------------------------------------------------------------

void TMainF::OnTableScroll(TADOQuery& Sender)
{
    // Scrolls of other queries leave the window alone.
    if (&Sender != &m_dm.RecordQuery)
        return;
    // The panel is filled by the program here, which is no edit of the user's.
    const QSignalBlocker quiet(m_panel);
    // Digits typed into the picker belong to the record that was shown: the panel is about
    // to show this one, and a later commit must not carry them (and that record's other
    // fields) into it.
    m_panel->birthdayPicker()->CommitEdit(true);
    // An inactive query counts as having no rows.
    const int n = Sender.Active() ? Sender.RecordCount() : 0;
    m_actionDeleteRecord->setEnabled(n > 0);
    m_countStatusLabel->setText(QStringLiteral("当前记录数:") + QString::number(n));
    m_panel->setRecordControlsEnabled(n > 0);
    if (n > 0) {
        m_panelHintLabel->hide();
        fillPanel(Sender);
        // The bookmark of the shown row; -1 means no row.
        m_currentBookmark = Sender.GetBookmark();
    } else {
        m_panelHintLabel->setText(kNoDataHint);
        m_panelHintLabel->show();
        clearPanel();
        m_currentBookmark = -1;
    }
    // The grid selects the row of the query's new current record.
    syncGridToQuery();
}

void TMainF::fillPanel(TADOQuery& query)
{
    m_panel->setValues(RecordFormValues::fromRow(BirthdayRowReader(query).read()));
}

void TMainF::clearPanel()
{
    // The panel's boxes are emptied one by one; the picker is set to null rather than to a date.
    for (QLineEdit* e :
         {m_panel->nameEdit(), m_panel->phoneEdit(), m_panel->cardEdit(), m_panel->pointsEdit()})
        e->clear();
    m_panel->noteEdit()->clear();
    // An index of -1 leaves no sex chosen.
    m_panel->sexCombo()->setCurrentIndex(-1);
    m_panel->birthdayPicker()->SetIsNull(true);
}

void TMainF::OnDbStateChange(TDataSource& Sender)
{
    ShowDBStatus(Sender);
}

void TMainF::ShowDBStatus(TDataSource& Sender)
{
    const TADOQuery* q = Sender.DataSet();
    const TDataSetState state = q ? q->State() : TDataSetState::dsInactive;
    // Edit state enables saving, browse and inactive states disable it, and insert leaves it as it
    // was. The save button's visibility follows the action either way.
    switch (state) {
    case TDataSetState::dsEdit:
        m_stateStatusLabel->setText(QStringLiteral("编辑"));
        m_actionSaveRecord->setEnabled(true);
        break;
    case TDataSetState::dsInsert:
        m_stateStatusLabel->setText(QStringLiteral("插入"));
        break;
    default:
        m_stateStatusLabel->setText(QStringLiteral("浏览"));
        m_actionSaveRecord->setEnabled(false);
    }
    m_saveButton->setVisible(m_actionSaveRecord->isEnabled());
    m_panelHintLabel->hide();
}

bool TMainF::OnBeforeCancel(TADOQuery& Sender)
{
    // A cancel of another query, or one started by cancelEditSilently, passes without a question.
    if (&Sender != &m_dm.RecordQuery || m_silentCancel)
        return true;
    const QString question = m_panel->nameEdit()->text().isEmpty()
                                 ? QStringLiteral("虽然您修改了记录，但是很明显你没有输入名字，保存吗?")
                                 : QStringLiteral("您修改了记录，保存吗?");
    // Returning true lets the cancel go ahead, and returning false keeps the query on the edited
    // record. Yes first tries to post the panel.
    switch (Dialogs::instance().ask(question, Dialogs::Buttons::YesNo, QString(), this)) {
    case Dialogs::Answer::Yes:
        // A failed save keeps the edit, and the typed values, on screen.
        return postPanel();
    case Dialogs::Answer::No:
        return true;
    // A box dismissed without an answer, for example by finishTermination, comes back as Cancel.
    case Dialogs::Answer::Cancel:
        // The question was put away unanswered: stay on the record with the edit.
        return false;
    }
    // Any other answer keeps the edit.
    return false;
}

// ---- editing -----------------------------------------------------------------------------

bool TMainF::editing() const
{
    const TDataSetState s = m_dm.RecordQuery.State();
    // An insert counts as editing, so every caller treats a new record like a changed one.
    return s == TDataSetState::dsEdit || s == TDataSetState::dsInsert;
}

void TMainF::startEditing()
{
    TADOQuery& q = m_dm.RecordQuery;
    // With no row to edit, the card and points boxes stay usable but start nothing: there
    // is no record to change, and a nameless one must not come out of it.
    if (!q.Active() || q.IsEmpty())
        return;
    try {
        // Edit on a query already in edit state is left to TADOQuery; a failure is only reported.
        q.Edit();
    } catch (const EDatabaseError& e) {
        reportDatabaseError(e);
    }
}

void TMainF::onRecordFieldEdited()
{
    // A fieldEdited that arrives while this handler runs is ignored.
    if (m_inEditChange)
        return;
    m_inEditChange = true;
    startEditing();
    m_panel->showChosenCalendar();
    // The hint appears only when the edit actually started, which needs an active, non-empty query
    // and an Edit that did not throw.
    if (editing())
        showReminderHint();
    m_inEditChange = false;
}

void TMainF::showReminderHint()
{
    // A null date shows no reminder hint.
    if (m_panel->birthdayPicker()->IsNull())
        return;
    m_panelHintLabel->setText(
        RecordTexts::reminderSettingText(m_panel->birthdayPicker()->Date(), m_panel->gregorianChosen()));
    m_panelHintLabel->show();
}

void TMainF::onSexChosen()
{
    startEditing();
}

void TMainF::onNoteEdited()
{
    QPlainTextEdit* note = m_panel->noteEdit();
    const QString text = note->toPlainText();
    // A pasted text of 2100 characters keeps its first 2048. The blocker keeps setPlainText from
    // sending noteEdited back into this handler.
    if (text.size() > kMemoMaxLength) {
        const QSignalBlocker quiet(m_panel);
        note->setPlainText(text.left(kMemoMaxLength));
        note->moveCursor(QTextCursor::End);
    }
    // Any note change, cut or not, starts the edit like the other fields.
    onRecordFieldEdited();
}

RecordFormValues TMainF::panelValues() const
{
    return m_panel->values();
}

void TMainF::FillRecordFromForm(TADOQuery& dataSet)
{
    FillRecordFromValues(dataSet, panelValues());
}

void TMainF::FillRecordFromForm(TADOQuery& dataSet, const TNewBthDayF& form)
{
    RecordFormValues v = form.formValues();
    // With points given, the note gains one line at its end: a note "A" with points "100" becomes
    // "A", CR LF, then the history line ending in 消费100分.
    if (!v.points.isEmpty()) {
        v.note = RecordTexts::appendNoteLine(
            v.note, RecordTexts::pointsHistoryLine(Clock::now(), v.points.trimmed().toInt()));
    }
    FillRecordFromValues(dataSet, v);
}

bool TMainF::panelDateUsable()
{
    if (BirthDateUsable(panelValues()))
        return true;
    // A plain message, not an error; callers then keep the edit.
    Dialogs::instance().message(Dialogs::Kind::Plain, QStringLiteral("输入日期错误!"), QString(), this);
    return false;
}

bool TMainF::postPanel()
{
    // A failed post leaves the query in edit state with the panel untouched, and the caller
    // decides what follows.
    if (!panelDateUsable())
        return false;
    try {
        FillRecordFromForm(m_dm.RecordQuery);
        m_dm.RecordQuery.Post();
        return true;
    } catch (const EDatabaseError& e) {
        reportPostFailure(e);
        return false;
    }
}

// A failed save keeps the edit; when the file itself cannot be written, its rights are
// repaired (which reopens the database), the typed values are put back on the same
// record and the save is tried once more.
bool TMainF::postPanelWithRepair()
{
    TADOQuery& q = m_dm.RecordQuery;
    try {
        FillRecordFromForm(q);
        q.Post();
        return true;
    } catch (const EDatabaseError& e) {
        reportPostFailure(e);
        // When the database file can still be written, the failure is not about file rights. The
        // edit stays, and no repair is tried.
        if (IsFileAccessible(m_settings.absoluteDBFileName()))
            return false;
    }
    // The typed values and the record's IID are taken before the cancel, because the cancel and
    // the repair refill the panel from the stored record.
    const RecordFormValues typed = panelValues();
    const QVariant iid = q.FieldByName(QString(BirthdayColumns::IID)).Value();
    cancelEditSilently();
    m_dm.RepairDbPermissions();
    // The record is found again by its IID after the reopen; it returns false when the query did
    // not reopen or no longer holds that record.
    if (!q.Active() || !q.Locate(QString(BirthdayColumns::IID), iid))
        return false;
    try {
        q.Edit();
        FillRecordFromValues(q, typed);
        q.Post();
        // The reopen filled the panel from the record as it was; show what is stored now.
        OnTableScroll(q);
        return true;
    } catch (const EDatabaseError& e) {
        reportPostFailure(e);
        // Show what the user typed again, in edit state, so that nothing is lost.
        const QSignalBlocker quiet(m_panel);
        m_panel->setValues(typed);
        return false;
    }
}

void TMainF::cancelEditSilently()
{
    // While this flag is set, OnBeforeCancel returns true without asking, so the edit is simply
    // dropped.
    m_silentCancel = true;
    m_dm.RecordQuery.Cancel();
    m_silentCancel = false;
}

bool TMainF::leaveEditState()
{
    // False when the user chose to stay on the edit. Every command that calls this does nothing in
    // that case.
    return m_dm.RecordQuery.Cancel(); // asks whether to save
}

void TMainF::reportDatabaseError(const EDatabaseError& e)
{
    Dialogs::instance().message(Dialogs::Kind::Error, QStringLiteral("数据库操作失败：") + e.Message(),
                                QString(), this);
}

void TMainF::reportPostFailure(const EDatabaseError& e)
{
    // The message says that the typed content is still there; callers keep the edit so that this
    // holds.
    Dialogs::instance().message(Dialogs::Kind::Error,
                                QStringLiteral("保存记录失败：") + e.Message() +
                                    QStringLiteral("\r您输入的内容仍然保留，请排除问题后再保存。"),
                                QString(), this);
}

// The checks a save from the panel must pass, shared by the save command and the stop
// request, which saves only what the user could have saved.
QString TMainF::panelSaveProblem() const
{
    // The name is checked before the phone, so a record failing both reports only the empty name.
    if (m_panel->nameEdit()->text().isEmpty())
        return QStringLiteral("名字不能为空!");
    if (!RecordTexts::phoneTextValid(m_panel->phoneEdit()->text()))
        return QStringLiteral("似乎号码不对哦!");
    return QString();
}

void TMainF::saveRecord()
{
    // Runs only while the action is enabled and the query is editing; the Ctrl+S shortcut can fire
    // at other times.
    if (!m_actionSaveRecord->isEnabled() || !editing())
        return;
    const QString problem = panelSaveProblem();
    if (!problem.isEmpty()) {
        InfoMessage(problem, this);
        return;
    }
    if (!panelDateUsable())
        return;
    postPanelWithRepair();
}

// ---- grid --------------------------------------------------------------------------------

void TMainF::syncGridToQuery()
{
    // With an inactive query, or a bookmark the model lacks, the selection stays as it is.
    const int row = m_model->rowOfBookmark(m_dm.RecordQuery.Active() ? m_dm.RecordQuery.GetBookmark() : -1);
    if (row < 0)
        return;
    // gridRowChanged checks this flag and ignores a row change caused by the program's own
    // selection.
    m_syncingGrid = true;
    const QModelIndex index = m_model->index(row, 0);
    m_recordGrid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
    m_recordGrid->scrollTo(index);
    m_syncingGrid = false;
}

void TMainF::gridRowChanged(int row)
{
    if (m_syncingGrid || row < 0)
        return;
    TADOQuery& q = m_dm.RecordQuery;
    const std::int64_t bookmark = m_model->bookmarkAt(row);
    // Selecting the row already shown does nothing, unless an edit is open.
    if (!q.Active() || bookmark < 0 || (bookmark == q.GetBookmark() && !editing()))
        return;
    try {
        // A true result means the query moved; OnTableScroll then fills the panel and syncs the
        // grid.
        if (q.GotoBookmark(bookmark))
            return;
        // The edited record was kept (the question put away, or saving it failed): stay on it.
    } catch (const EDatabaseError& e) {
        reportDatabaseError(e);
    }
    // The grid goes back to the row the query stayed on.
    syncGridToQuery();
    // A mouse click selects the clicked row only after this returns: select the kept one
    // again once the click is over.
    QMetaObject::invokeMethod(
        this, [this]() { RunAtEventBoundary([this]() { syncGridToQuery(); }, this); }, Qt::QueuedConnection);
}

// A freshly built list starts on the row the user sees first: the top of the sorted grid,
// not the record the statement happened to return first.
void TMainF::moveToTopRow()
{
    TADOQuery& q = m_dm.RecordQuery;
    const std::int64_t top = m_model->bookmarkAt(0);
    // Skipped while editing, so that building a list never puts the save question.
    if (!q.Active() || top < 0 || editing() || q.GetBookmark() == top)
        return;
    try {
        q.GotoBookmark(top);
    } catch (const EDatabaseError& e) {
        reportDatabaseError(e);
    }
}

// Ages count from the year of the day they were computed on; a grid left open over
// midnight counts them again the first time it paints on the new day.
void TMainF::countAgesFrom(const QDate& today)
{
    m_ageDay = today;
    // The model gets both today's year and its lunar year, as ageText needs for the two kinds of
    // birthday.
    m_model->setToday(today.year(), LunarOfDate(today).year);
}

bool TMainF::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched == m_recordGrid->viewport()) {
        const QDate today = TodayDate();
        // A window opened late in the evening recomputes its ages on its first paint after
        // midnight.
        if (today != m_ageDay)
            countAgesFrom(today);
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainF::applySort()
{
    // The direction stored for the column is used as it is; only sortByColumn flips it.
    const bool asc = m_ascendingByColumn[static_cast<size_t>(m_sortColumn)];
    m_model->sortBy(m_sortColumn, asc);
    syncGridToQuery();
}

void TMainF::sortByColumn(int column)
{
    if (!RecordColumns::sortable(column))
        return;
    m_sortColumn = column;
    // Clicking a column flips that column's own stored direction, so two clicks on the same column
    // return it to its first order.
    m_ascendingByColumn[static_cast<size_t>(column)] = !m_ascendingByColumn[static_cast<size_t>(column)];
    applySort();
    m_settings.orderindex = column;
    m_settings.orderasc = m_ascendingByColumn[static_cast<size_t>(column)];
    try {
        // The column and direction are saved at once, so the next start sorts the same way.
        m_settings.WriteToRegistry();
    } catch (const ERegistryException&) {
        // The sort still applies for this run; the settings store reports its own trouble.
    }
}

// ---- list building --------------------------------------------------------------------------

void TMainF::updatequery(const QString& name, TOrderbyType orderby)
{
    Q_UNUSED(orderby); // every caller sorts on the client
    // A keyword left in the hidden search bar does not filter the list.
    const QString keyword = m_searchShown ? name : QString();
    // The query is reopened below, so an open edit must be settled first; otherwise the list stays
    // as it was.
    if (!leaveEditState())
        return;
    TADOQuery& q = m_dm.RecordQuery;
    try {
        if (m_actionShowRecent->isChecked()) {
            const QDate today = TodayDate();
            const LunarDate lunar = LunarOfDate(today);
            // The recent view passes today as a midnight date time, its lunar year, month, day and
            // leap flag, and the number of days from the settings.
            m_dm.GetGSCLNBirthdayQuery(
                q, QDateTime(today, QTime(0, 0)), static_cast<unsigned short>(lunar.year),
                static_cast<unsigned int>(lunar.month), static_cast<unsigned short>(lunar.day), lunar.leap,
                m_settings.NotifyDays, keyword, QString());
            // An empty recent list still replaces the grid, and the message explains why it is
            // empty.
            if (q.IsEmpty())
                InfoMessage(QStringLiteral("最近没有人过生日！"), this);
        } else {
            m_lookups.OpenKeywordSearch(keyword);
            // Only the keyword list moves to the top row here.
            moveToTopRow();
        }
    } catch (const EDatabaseError& e) {
        reportDatabaseError(e);
    }
    // The grid re-read and sorted the rows when the query opened.
    OnTableScroll(q);
}

void TMainF::slideSearchBar(bool open)
{
    // The height is at least 1, so the open slide always has a non-zero end.
    const int full = std::max(m_searchBar->sizeHint().height(), 1);
    // A slide still running is stopped. Closing starts from the bar's present height, capped at
    // its full height, so a reversal mid-slide carries on from where it is.
    m_searchSlide->stop();
    if (open) {
        m_searchBar->setMaximumHeight(0);
        m_searchBar->show();
        m_searchSlide->setStartValue(0);
        m_searchSlide->setEndValue(full);
    } else {
        m_searchSlide->setStartValue(std::min(m_searchBar->height(), full));
        m_searchSlide->setEndValue(0);
    }
    m_searchSlide->start();
}

void TMainF::toggleSearchBar()
{
    // Settle the edited record before the bar moves: kept on it, the bar stays as it is.
    if (!leaveEditState())
        return;
    // The list is rebuilt because the keyword only filters while the bar is shown.
    m_searchShown = !m_searchShown;
    slideSearchBar(m_searchShown);
    if (m_searchShown)
        m_keywordEdit->setFocus();
    updatequery(m_keywordEdit->text());
}

void TMainF::onKeywordEdited(const QString& text)
{
    // The hint shows only while the keyword box is empty.
    m_keywordHintLabel->setVisible(text.isEmpty());
    if (m_searchShown)
        updatequery(text);
}

void TMainF::toggleRecentView()
{
    // Kept on the edited record, the view stays as it was, check mark included.
    if (!leaveEditState()) {
        // The check mark has already been toggled by the trigger, so it is toggled back to match
        // the list that stays.
        m_actionShowRecent->setChecked(!m_actionShowRecent->isChecked());
        return;
    }
    updatequery(m_keywordEdit->text());
}

// ---- record commands ---------------------------------------------------------------------

void TMainF::addRecord()
{
    if (!leaveEditState())
        return;
    TNewBthDayF dialog(this);
    // A failed insert reopens the dialog with everything the user typed, until it is
    // saved or cancelled.
    while (dialog.exec() == QDialog::Accepted) {
        const QString name = dialog.formValues().name;
        int sameName = 0;
        try {
            // When the count fails, the error is reported and the record is treated as having no
            // namesake.
            sameName = m_lookups.CountNamed(name);
        } catch (const EDatabaseError& e) {
            reportDatabaseError(e);
        }
        if (sameName > 0 &&
            Dialogs::instance().ask(RecordTexts::sameNameQuestion(name), Dialogs::Buttons::YesNo, QString(),
                                    this) != Dialogs::Answer::Yes)
            return;
        TADOQuery& q = m_dm.RecordQuery;
        try {
            q.Insert();
            FillRecordFromForm(q, dialog);
            q.Post();
        } catch (const EDatabaseError& e) {
            // The half-done insert is dropped without a question. The file rights are repaired
            // before the dialog comes back.
            cancelEditSilently();
            reportPostFailure(e);
            m_dm.RepairDbPermissions();
            m_calendarMarksValid = false;
            continue;
        }
        // The panel and the grid move to the new record.
        OnTableScroll(q);
        m_calendarMarksValid = false;
        return;
    }
}

void TMainF::deleteCurrentRecord()
{
    // The Delete shortcut and the context menu act only while the grid has focus.
    if (!m_recordGrid->hasFocus())
        return;
    TADOQuery& q = m_dm.RecordQuery;
    if (!q.Active() || q.IsEmpty())
        return;
    const QString name =
        editing() ? m_panel->nameEdit()->text() : q.FieldByName(QString(BirthdayColumns::FName)).AsString();
    if (Dialogs::instance().ask(RecordTexts::deleteQuestion(name), Dialogs::Buttons::YesNo, QString(),
                                this) != Dialogs::Answer::Yes)
        return;
    // An open edit is dropped without asking, because the record is about to go.
    cancelEditSilently();
    // AfterDelete compares against this bookmark to decide between a full reload and removing one
    // row.
    m_currentBookmark = q.GetBookmark();
    try {
        q.Delete();
    } catch (const EDatabaseError& e) {
        reportDatabaseError(e);
        return;
    }
    m_calendarMarksValid = false;
}

void TMainF::deleteTickedRecords()
{
    if (!leaveEditState())
        return;
    Tmulti_select_form form(m_dm, m_model, this);
    form.exec();
    if (form.deletedAny())
        m_calendarMarksValid = false;
    // Runs whether or not anything was deleted, so the count and panel match the query afterwards.
    OnTableScroll(m_dm.RecordQuery);
}

void TMainF::addPoints()
{
    TADOQuery& q = m_dm.RecordQuery;
    // No record, no points to add.
    if (!q.Active() || q.IsEmpty())
        return;
    AddPointsCommand(*m_panel).run(this);
}

// The calendar page has no record list to show recent birthdays in or search.
void TMainF::pageShown(int index)
{
    // Index 1 is the calendar page, added second in buildListPage.
    const bool listPage = index != 1;
    m_actionShowRecent->setEnabled(listPage);
    m_actionToggleSearch->setEnabled(listPage);
}

// ---- shell commands ----------------------------------------------------------------------

void TMainF::showAbout()
{
    TaboutForm about(this);
    about.exec();
}

// The dialog may compact, re-key or move the database, which reopens the record query:
// an edit is settled first, and the list is read again afterwards.
void TMainF::showOptions()
{
    if (!leaveEditState())
        return;
    TOptionsForm options(m_dm, this);
    options.exec();
    m_calendarMarksValid = false;
    // The list is read again only when the database connection is open after the dialog.
    if (m_dm.TotalADOConnection.Connected())
        updatequery(m_keywordEdit->text());
}

void TMainF::checkBirthdaysNow()
{
    StartNotifierOnDemand();
}

void TMainF::openHomePage()
{
    Launcher::openUrl(WebAddresses::homePage());
}

void TMainF::openForum()
{
    Launcher::openUrl(WebAddresses::supportPage());
}

// ---- closing -----------------------------------------------------------------------------

bool TMainF::canClose()
{
    // The close query asks with Yes, No and Cancel; only Cancel, or a failed save after Yes, keeps
    // the window open.
    if (editing()) {
        const QString question =
            m_panel->nameEdit()->text().isEmpty()
                ? QStringLiteral("虽然您修改了记录，但是很明显你没有输入名字，真的要退出吗?")
                : QStringLiteral("您修改了记录，保存吗?");
        switch (Dialogs::instance().ask(question, Dialogs::Buttons::YesNoCancel, QString(), this)) {
        case Dialogs::Answer::Cancel:
            return false;
        case Dialogs::Answer::Yes:
            if (!postPanel())
                return false; // the record stays on screen rather than being lost
            break;
        case Dialogs::Answer::No:
            cancelEditSilently();
            break;
        }
    }
    // Asked once per run: a logout asks it before Qt closes the window, which must not ask again.
    if (m_backupAsked)
        return true;
    // A failed count gives no value and no suggestion. With 12 records now and 10 at the last save
    // the backup is offered.
    const std::optional<int> count = m_lookups.CountAll();
    if (count && RecordTexts::backupSuggested(*count, m_settings.lastsaverecordcount)) {
        // The flag is set before asking, so the suggestion comes at most once per run whatever the
        // answer.
        m_backupAsked = true;
        const QString text =
            QStringLiteral("为了您的数据安全,%1建议您进行一次数据备份(最好备份到比较安全的地方),确认吗?")
                .arg(QStringLiteral("Brivano"));
        if (Dialogs::instance().ask(text, Dialogs::Buttons::YesNo, QString(), this) == Dialogs::Answer::Yes &&
            SaveAllToAction)
            SaveAllToAction();
    }
    return true;
}

void TMainF::closeEvent(QCloseEvent* event)
{
    // Once a close has been accepted, later close events, including the one finishTermination
    // sends, pass without any question.
    if (m_closeAccepted) {
        event->accept();
        return;
    }
    if (!canClose()) {
        event->ignore();
        return;
    }
    // The update check reads this flag through windowClosing.
    m_closing = true;
    m_closeAccepted = true;
    savePlacement();
    event->accept();
}

void TMainF::CloseOnTerminate()
{
    // Repeated stop requests are ignored once the first has started.
    if (m_terminating)
        return;
    ORV_Log_Info("stop request (SIGTERM): closing without questions.");
    m_terminating = true;
    finishTermination();
}

// Boxes on screen are dismissed first. The code that opened one goes on when its box has
// gone and may still be inside the record query (a row change asking to save), so the edit
// is settled only once no box is left, from the event loop.
void TMainF::finishTermination()
{
    if (m_closeAccepted)
        return;
    bool dismissed = false;
    // A popup is closed first, then the active modal box. A dialog is finished with Rejected so
    // that its exec returns.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        dismissed = true;
    }
    if (QWidget* box = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(box))
            dialog->done(QDialog::Rejected);
        else
            box->close();
        dismissed = true;
    }
    if (dismissed) {
        // The next turn of the event loop tries again, so nested boxes go one per turn until none
        // is left.
        QTimer::singleShot(0, this,
                           [this]() { RunAtEventBoundary([this]() { finishTermination(); }, this); });
        return;
    }
    // The edit is settled before m_closeAccepted is set, so the closeEvent that close() causes
    // only accepts.
    settleEditWithoutAsking("stop request");
    m_closing = true;
    m_closeAccepted = true;
    savePlacement();
    close();
}

// Without a question: an edit the save command would accept is saved, any other is
// dropped. Either way the log says what happened to it (no personal data).
void TMainF::settleEditWithoutAsking(const char* reason)
{
    if (!editing())
        return;
    TADOQuery& q = m_dm.RecordQuery;
    // The IID only identifies the record in the log lines.
    const qint64 iid = q.FieldByName(QString(BirthdayColumns::IID)).AsLargeInt();
    QString problem = panelSaveProblem();
    // These are the same checks saveRecord applies, name and phone first and then the date.
    if (problem.isEmpty() && !BirthDateUsable(panelValues()))
        problem = QStringLiteral("输入日期错误!");
    if (problem.isEmpty()) {
        try {
            FillRecordFromForm(q);
            q.Post();
            ORV_Log_Info("%s: the edited record %lld was saved", reason, static_cast<long long>(iid));
            return;
        } catch (const EDatabaseError& e) {
            ORV_Log_Error("%s: saving the edited record %lld failed, the edit is dropped: %s", reason,
                          static_cast<long long>(iid), e.Message().toUtf8().constData());
        }
    } else {
        ORV_Log_Info("%s: the edited record %lld does not pass the save checks (%s), the edit is dropped",
                     reason, static_cast<long long>(iid), problem.toUtf8().constData());
    }
    // Reached after a failed save or a failed check; the edit is dropped without a question.
    cancelEditSilently();
}

bool TMainF::CommitSessionData(bool mayInteract)
{
    // When no interaction is allowed, the edit is settled without a question and the logout is
    // never refused.
    if (!mayInteract) {
        settleEditWithoutAsking("logout");
        return true;
    }
    // m_backupAsked keeps the later closeEvent from suggesting a backup a second time.
    return canClose();
}

void TMainF::RaiseFromAnotherStart()
{
    if (isVisible()) {
        // Only the minimized bit is cleared; maximized or full-screen state stays, and the window
        // is made active.
        if (isMinimized())
            setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        raise();
        activateWindow();
    }
    // A box that waits for an answer stays in front of the window.
    if (QWidget* box = QApplication::activeModalWidget()) {
        // The modal box is raised after the window, so it ends up in front of it.
        box->raise();
        box->activateWindow();
    }
}
