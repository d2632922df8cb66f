#include "manager/TMainF.h"

#include "common/database/EDatabaseError.h"
#include "common/database/RecordOperations.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/services/Lunar.h"
#include "common/services/ServiceControl.h"
#include "common/settings/ERegistryException.h"
#include "common/settings/TAppSettings.h"
#include "common/settings/TRegistryEx.h"
#include "maker/orv_common/orv_common.h"
#include "manager/RecordColumns.h"
#include "manager/RecordFormControls.h"
#include "manager/RecordGridDelegate.h"
#include "manager/RecordGridModel.h"
#include "manager/RecordTexts.h"
#include "manager/TNewBthDayF.h"
#include "manager/TaboutForm.h"
#include "manager/Tmulti_select_form.h"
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
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kNoDataHint = QStringLiteral("当前没有数据，请点击“添加”按钮添加新记录!");
constexpr int kMemoMaxLength = 2048;
constexpr int kSlideStep = 3;

// "contains the keyword": the keyword's own % and _ match themselves.
QString containsPattern(const QString& keyword)
{
    QString escaped = keyword;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

const QString kKeywordSql = QStringLiteral(
    "select * from BirthDay where FName like :k escape '\\' or FCaption like :k escape '\\' "
    "or TelNum1 like :k escape '\\' or cardnum like :k escape '\\' or accountvalue like :k escape '\\'");

} // namespace

TMainF::TMainF(TDM1& dm, QWidget* parent) : QMainWindow(parent), m_dm(dm), m_settings(dm.Settings())
{
    setWindowTitle(QStringLiteral("Brivano"));
    m_model = new RecordGridModel(this);
    buildActions();
    buildListPage();
    buildMenus();
    FormCreate();
}

TMainF::~TMainF()
{
    unhookDataModule();
}

// ---- construction --------------------------------------------------------------------------

void TMainF::buildActions()
{
    auto make = [this](const QString& text, auto slot) {
        auto* a = new QAction(text, this);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    NewAction = make(QStringLiteral("添加"), &TMainF::NewActionExecute);
    NewAction->setShortcut(QKeySequence(Qt::Key_Insert));
    DelAction = make(QStringLiteral("删除"), &TMainF::DelActionExecute);
    DelAction->setShortcut(QKeySequence(Qt::Key_Delete));
    SaveAction = make(QStringLiteral("保存"), &TMainF::SaveActionExecute);
    SaveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    RecentAction = make(QStringLiteral("最近生日"), &TMainF::RecentActionExecute);
    RecentAction->setCheckable(true);
    SearchAction = make(QStringLiteral("搜索"), &TMainF::SearchActionExecute);
    SearchAction->setShortcut(QKeySequence(Qt::Key_F3));
    FileExit1 = make(QStringLiteral("退出"), &QWidget::close);
    SupportAction = make(QStringLiteral("服务支持"), &TMainF::N54Click);
    N58 = make(QStringLiteral("批量删除 "), &TMainF::N58Click);
    CheckAction = make(QStringLiteral("检查最新生日"), &TMainF::CheckActionExecute);
    N33 = make(QStringLiteral("官方网站"), &TMainF::N33Click);
    N54 = make(QStringLiteral("软件论坛"), &TMainF::N54Click);
    AboutAction = make(QStringLiteral("关于这个程序"), &TMainF::AboutActionExecute);
}

void TMainF::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("文件"));
    file->addAction(FileExit1);
    QMenu* edit = menuBar()->addMenu(QStringLiteral("编辑"));
    edit->addAction(DelAction);
    edit->addAction(N58);
    QMenu* func = menuBar()->addMenu(QStringLiteral("功能"));
    func->addAction(NewAction);
    func->addAction(SaveAction);
    QMenu* view = menuBar()->addMenu(QStringLiteral("查看"));
    view->addAction(RecentAction);
    view->addAction(CheckAction);
    QMenu* help = menuBar()->addMenu(QStringLiteral("帮助"));
    help->addAction(QStringLiteral("帮助"))->setEnabled(false);
    help->addAction(N33);
    help->addAction(N54);
    help->addSeparator();
    help->addAction(AboutAction);

    QToolBar* tools = addToolBar(QStringLiteral("工具栏"));
    tools->setObjectName(QStringLiteral("ToolBar1"));
    tools->setMovable(false);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction* a :
         {NewAction, DelAction, SaveAction, RecentAction, SearchAction, SupportAction, FileExit1})
        tools->addAction(a);

    DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBGrid1->addAction(DelAction);
}

void TMainF::buildListPage()
{
    PageControl1 = new QTabWidget(this);
    auto* listPage = new QWidget(PageControl1);
    auto* listLayout = new QHBoxLayout(listPage);
    listLayout->setContentsMargins(2, 2, 2, 2);

    auto* left = new QWidget(listPage);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);

    SearchPanel = new QWidget(left);
    SearchPanel->setAutoFillBackground(true);
    QPalette searchPalette = SearchPanel->palette();
    searchPalette.setColor(QPalette::Window, QColor(242, 242, 242));
    SearchPanel->setPalette(searchPalette);
    auto* searchRow = new QHBoxLayout(SearchPanel);
    searchRow->setContentsMargins(6, 4, 6, 4);
    searchRow->addWidget(new QLabel(QStringLiteral("关键字"), SearchPanel));
    Edit1 = new QLineEdit(SearchPanel);
    Edit1->setMaximumWidth(220);
    searchRow->addWidget(Edit1);
    Label1hint = new QLabel(QStringLiteral("<-在此输入"), SearchPanel);
    Label1hint->setStyleSheet(QStringLiteral("color: blue"));
    searchRow->addWidget(Label1hint);
    searchRow->addStretch();
    m_searchHeight = SearchPanel->sizeHint().height();
    SearchPanel->hide();
    leftLayout->addWidget(SearchPanel);
    connect(Edit1, &QLineEdit::textChanged, this, &TMainF::Edit1Change);

    DBGrid1 = new QTableView(left);
    DBGrid1->setModel(m_model);
    DBGrid1->setItemDelegate(new RecordGridDelegate(DBGrid1));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setShowGrid(true);
    DBGrid1->setSortingEnabled(false);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 6);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid1->horizontalHeader()->setHighlightSections(false);
    DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int c = 0; c < RecordColumnCount; ++c) {
        const int w = RecordColumns::width(c);
        if (w > 0)
            DBGrid1->setColumnWidth(c, w);
    }
    DBGrid1->setColumnHidden(ColBirth, true);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TMainF::DBGrid1TitleClick);
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { gridRowChanged(current.row()); });
    leftLayout->addWidget(DBGrid1, 1);
    listLayout->addWidget(left, 1);
    listLayout->addWidget(buildPanel());

    PageControl1->addTab(listPage, QStringLiteral("普通视图"));
    PageControl1->addTab(new QWidget(PageControl1), QStringLiteral("月历视图"));
    setCentralWidget(PageControl1);

    const QList<int> widths = {50, 150, 200};
    for (size_t i = 0; i < StatusPanels.size(); ++i) {
        StatusPanels[i] = new QLabel(statusBar());
        StatusPanels[i]->setMinimumWidth(widths[static_cast<qsizetype>(i)]);
        statusBar()->addWidget(StatusPanels[i]);
    }
}

QWidget* TMainF::buildPanel()
{
    auto* panel = new QWidget(this);
    panel->setFixedWidth(280);
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(4, 0, 0, 0);

    auto* basic = new QGroupBox(QStringLiteral("基本信息"), panel);
    auto* form = new QFormLayout(basic);
    Edit1a = new QLineEdit(basic);
    VekDatePicker1 = new TVekDatePicker(basic);
    VekDatePicker1->SetCanSetNull(true);
    Edit2 = new QLineEdit(basic);
    ComboBox1 = new QComboBox(basic);
    ComboBox1->addItems(SexItems());
    Edit3 = new QLineEdit(basic);
    Edit4 = new QLineEdit(basic);
    form->addRow(QStringLiteral("姓名"), Edit1a);
    form->addRow(QStringLiteral("生日"), VekDatePicker1);
    form->addRow(QStringLiteral("手机"), Edit2);
    form->addRow(QStringLiteral("性别"), ComboBox1);
    form->addRow(QStringLiteral("卡号"), Edit3);
    form->addRow(QStringLiteral("总积分"), Edit4);
    box->addWidget(basic);

    auto* mode = new QGroupBox(QStringLiteral("提醒模式"), panel);
    auto* modeRow = new QHBoxLayout(mode);
    RadioButton1 = new QRadioButton(QStringLiteral("阳历"), mode);
    RadioButton2 = new QRadioButton(QStringLiteral("农历"), mode);
    modeRow->addWidget(RadioButton1);
    modeRow->addWidget(RadioButton2);
    box->addWidget(mode);

    auto* notes = new QGroupBox(QStringLiteral("备注描述"), panel);
    auto* notesBox = new QVBoxLayout(notes);
    Memo1 = new QPlainTextEdit(notes);
    Memo1->setTabChangesFocus(true);
    notesBox->addWidget(Memo1);
    box->addWidget(notes, 1);

    SaveButton = new QPushButton(QStringLiteral("保存"), panel);
    connect(SaveButton, &QPushButton::clicked, this, &TMainF::SaveActionExecute);
    box->addWidget(SaveButton);
    Label3 = new QLabel(panel);
    Label3->setWordWrap(true);
    Label3->setStyleSheet(QStringLiteral("color: red"));
    box->addWidget(Label3);

    for (QLineEdit* e : {Edit1a, Edit2, Edit3, Edit4})
        connect(e, &QLineEdit::textChanged, this, &TMainF::Edit1aChange);
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TMainF::Memo1Change);
    connect(VekDatePicker1, &TVekDatePicker::OnChange, this, &TMainF::Edit1aChange);
    connect(RadioButton1, &QRadioButton::clicked, this, &TMainF::Edit1aChange);
    connect(RadioButton2, &QRadioButton::clicked, this, &TMainF::Edit1aChange);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TMainF::ComboBox1Change);
    return panel;
}

QString TMainF::placementKey() const
{
    return m_settings.RegistryKey + QStringLiteral("\\FormPlacement");
}

void TMainF::restorePlacement()
{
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
    Edit4->setReadOnly(m_settings.m_total_count_readonly);
    restorePlacement();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect work = screen->availableGeometry();
        resize(std::min(width(), work.width()), std::min(height(), work.height()));
    }

    const QDate today = TodayDate();
    countAgesFrom(today);
    DBGrid1->viewport()->installEventFilter(this);

    fsortindex = RecordColumns::validSortColumn(m_settings.orderindex);
    fsortarray.fill(false);
    fsortarray[static_cast<size_t>(fsortindex)] = m_settings.orderasc;
    applySort();

    hookDataModule();
    if (m_dm.RecordQuery.Active())
        m_model->reload(m_dm.RecordQuery);
    ShowDBStatus(m_dm.RecordSource);
    moveToTopRow();
    OnTableScroll(m_dm.RecordQuery);

    StatusPanels[2]->setText(RecordTexts::todayText(today));
    PageControl1->setCurrentIndex(0);
}

void TMainF::hookDataModule()
{
    m_dm.OnTableScroll = [this](TADOQuery& q) { OnTableScroll(q); };
    m_dm.OnDbStateChange = [this](TDataSource& s) { OnDbStateChange(s); };
    m_dm.OnBeforeCancel = [this](TADOQuery& q) { OnBeforeCancel(q); };
    // The grid's rows follow every (re)open of the record query, whoever opens it (the
    // list commands, the repair, the maintenance operations).
    TADOQuery& q = m_dm.RecordQuery;
    q.AfterOpen = [this](TADOQuery& query) { m_model->reload(query); };
    q.AfterClose = [this](TADOQuery&) { m_model->clear(); };
    q.AfterPost = [this](TADOQuery& query) { m_model->refreshCurrentRow(query); };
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
    if (&Sender != &m_dm.RecordQuery)
        return;
    mask = true;
    // Digits typed into the picker belong to the record that was shown: the panel is about
    // to show this one, and a later commit must not carry them (and that record's other
    // fields) into it.
    VekDatePicker1->CommitEdit(true);
    const int n = Sender.Active() ? Sender.RecordCount() : 0;
    DelAction->setEnabled(n > 0);
    StatusPanels[1]->setText(QStringLiteral("当前记录数:") + QString::number(n));
    setRecordControlsEnabled(n > 0);
    if (n > 0) {
        Label3->hide();
        fillPanel(Sender);
        m_currentBookmark = Sender.GetBookmark();
    } else {
        Label3->setText(kNoDataHint);
        Label3->show();
        clearPanel();
        m_currentBookmark = -1;
    }
    syncGridToQuery();
    mask = false;
}

void TMainF::setRecordControlsEnabled(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{Edit1a, Edit2, ComboBox1, VekDatePicker1, RadioButton1,
                                                      RadioButton2, Memo1})
        w->setEnabled(on);
}

void TMainF::fillPanel(TADOQuery& query)
{
    auto text = [&query](const char* field) {
        return query.FieldByName(QString::fromLatin1(field)).AsString();
    };
    Edit1a->setText(text("FName"));
    Edit2->setText(text("TelNum1"));
    Edit3->setText(text("cardnum"));
    Edit4->setText(text("accountvalue"));
    Memo1->setPlainText(RecordTexts::noteToMemo(text("FCaption")));
    ComboBox1->setCurrentIndex(SexItemIndex(text("EMail2")));
    StoredBirth birth;
    birth.gregorian = query.FieldByName(QStringLiteral("FGregorian")).AsBoolean();
    birth.year = query.FieldByName(QStringLiteral("BYear")).AsInteger();
    birth.month = query.FieldByName(QStringLiteral("BMonth")).AsInteger();
    birth.day = query.FieldByName(QStringLiteral("BDay")).AsInteger();
    RadioButton1->setChecked(birth.gregorian);
    RadioButton2->setChecked(!birth.gregorian);
    VekDatePicker1->SetShowMode(birth.gregorian ? TShowMode::smGregorian : TShowMode::smLunar);
    // A stored date that cannot be shown leaves the picker empty: it must never keep the
    // previous record's date, which saving would then write into this record.
    VekDatePicker1->SetDate(StoredBirthDate(birth));
}

void TMainF::clearPanel()
{
    for (QLineEdit* e : {Edit1a, Edit2, Edit3, Edit4})
        e->clear();
    Memo1->clear();
    ComboBox1->setCurrentIndex(-1);
    VekDatePicker1->SetIsNull(true);
}

void TMainF::OnDbStateChange(TDataSource& Sender)
{
    ShowDBStatus(Sender);
}

void TMainF::ShowDBStatus(TDataSource& Sender)
{
    const TADOQuery* q = Sender.DataSet();
    const TDataSetState state = q ? q->State() : TDataSetState::dsInactive;
    switch (state) {
    case TDataSetState::dsEdit:
        StatusPanels[0]->setText(QStringLiteral("编辑"));
        SaveAction->setEnabled(true);
        break;
    case TDataSetState::dsInsert:
        StatusPanels[0]->setText(QStringLiteral("插入"));
        break;
    default:
        StatusPanels[0]->setText(QStringLiteral("浏览"));
        SaveAction->setEnabled(false);
    }
    SaveButton->setVisible(SaveAction->isEnabled());
    Label3->hide();
}

void TMainF::OnBeforeCancel(TADOQuery& Sender)
{
    if (&Sender != &m_dm.RecordQuery || m_silentCancel)
        return;
    const QString question = Edit1a->text().isEmpty()
                                 ? QStringLiteral("虽然您修改了记录，但是很明显你没有输入名字，保存吗?")
                                 : QStringLiteral("您修改了记录，保存吗?");
    switch (Dialogs::instance().ask(question, Dialogs::Buttons::YesNo, QString(), this)) {
    case Dialogs::Answer::Yes:
        if (!postPanel())
            throw ERowChangeAborted();
        break;
    case Dialogs::Answer::No:
        break;
    case Dialogs::Answer::Cancel:
        // The question was put away unanswered: stay on the record with the edit.
        throw ERowChangeAborted();
    }
}

// ---- editing -----------------------------------------------------------------------------

bool TMainF::editing() const
{
    const TDataSetState s = m_dm.RecordQuery.State();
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
        q.Edit();
    } catch (const EDatabaseError& e) {
        reportDatabaseError(e);
    }
}

void TMainF::Edit1aChange()
{
    if (mask || m_inEditChange)
        return;
    m_inEditChange = true;
    startEditing();
    VekDatePicker1->SetShowMode(RadioButton1->isChecked() ? TShowMode::smGregorian : TShowMode::smLunar);
    if (editing())
        showReminderHint();
    m_inEditChange = false;
}

void TMainF::showReminderHint()
{
    if (VekDatePicker1->IsNull())
        return;
    Label3->setText(RecordTexts::reminderSettingText(VekDatePicker1->Date(), RadioButton1->isChecked()));
    Label3->show();
}

void TMainF::ComboBox1Change()
{
    if (mask)
        return;
    startEditing();
}

void TMainF::Memo1Change()
{
    if (mask)
        return;
    const QString text = Memo1->toPlainText();
    if (text.size() > kMemoMaxLength) {
        mask = true;
        Memo1->setPlainText(text.left(kMemoMaxLength));
        Memo1->moveCursor(QTextCursor::End);
        mask = false;
    }
    Edit1aChange();
}

RecordFormValues TMainF::panelValues() const
{
    return RecordFormControls{Edit1a, Edit2, ComboBox1, Edit3, Edit4, Memo1, RadioButton1, VekDatePicker1}
        .values();
}

void TMainF::FillRecordFromForm(TADOQuery& dataSet)
{
    FillRecordFromValues(dataSet, panelValues());
}

void TMainF::FillRecordFromForm(TADOQuery& dataSet, const TNewBthDayF& form)
{
    RecordFormValues v = form.formValues();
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
    Dialogs::instance().message(Dialogs::Kind::Plain, QStringLiteral("输入日期错误!"), QString(), this);
    return false;
}

bool TMainF::postPanel()
{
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
        if (IsFileAccessible(m_settings.absoluteDBFileName()))
            return false;
    }
    const RecordFormValues typed = panelValues();
    const QVariant iid = q.FieldByName(QStringLiteral("IID")).Value();
    cancelEditSilently();
    m_dm.RepairDbPermissions();
    if (!q.Active() || !q.Locate(QStringLiteral("IID"), iid))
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
        mask = true;
        Edit1a->setText(typed.name);
        Edit2->setText(typed.phone);
        Edit3->setText(typed.card);
        Edit4->setText(typed.points);
        Memo1->setPlainText(RecordTexts::noteToMemo(typed.note));
        mask = false;
        return false;
    }
}

void TMainF::cancelEditSilently()
{
    m_silentCancel = true;
    m_dm.RecordQuery.Cancel();
    m_silentCancel = false;
}

bool TMainF::leaveEditState()
{
    if (!editing())
        return true;
    try {
        m_dm.RecordQuery.Cancel(); // asks whether to save
        return true;
    } catch (const ERowChangeAborted&) {
        return false;
    }
}

void TMainF::reportDatabaseError(const EDatabaseError& e)
{
    Dialogs::instance().message(Dialogs::Kind::Error, QStringLiteral("数据库操作失败：") + e.Message(),
                                QString(), this);
}

void TMainF::reportPostFailure(const EDatabaseError& e)
{
    Dialogs::instance().message(Dialogs::Kind::Error,
                                QStringLiteral("保存记录失败：") + e.Message() +
                                    QStringLiteral("\r您输入的内容仍然保留，请排除问题后再保存。"),
                                QString(), this);
}

// The checks a save from the panel must pass, shared by the save command and the stop
// request, which saves only what the user could have saved.
QString TMainF::panelSaveProblem() const
{
    if (Edit1a->text().isEmpty())
        return QStringLiteral("名字不能为空!");
    if (!RecordTexts::phoneTextValid(Edit2->text()))
        return QStringLiteral("似乎号码不对哦!");
    return QString();
}

void TMainF::SaveActionExecute()
{
    if (!SaveAction->isEnabled() || !editing())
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
    const int row = m_model->rowOfBookmark(m_dm.RecordQuery.Active() ? m_dm.RecordQuery.GetBookmark() : -1);
    if (row < 0)
        return;
    m_syncingGrid = true;
    const QModelIndex index = m_model->index(row, 0);
    DBGrid1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    DBGrid1->scrollTo(index);
    m_syncingGrid = false;
}

void TMainF::gridRowChanged(int row)
{
    if (m_syncingGrid || row < 0)
        return;
    TADOQuery& q = m_dm.RecordQuery;
    const std::int64_t bookmark = m_model->bookmarkAt(row);
    if (!q.Active() || bookmark < 0 || (bookmark == q.GetBookmark() && !editing()))
        return;
    try {
        q.GotoBookmark(bookmark);
        return;
    } catch (const ERowChangeAborted&) {
        // The edited record was kept (the question put away, or saving it failed): stay on it.
    } catch (const EDatabaseError& e) {
        reportDatabaseError(e);
    }
    syncGridToQuery();
    // A mouse click selects the clicked row only after this returns: select the kept one
    // again once the click is over.
    QMetaObject::invokeMethod(this, &TMainF::syncGridToQuery, Qt::QueuedConnection);
}

// A freshly built list starts on the row the user sees first: the top of the sorted grid,
// not the record the statement happened to return first.
void TMainF::moveToTopRow()
{
    TADOQuery& q = m_dm.RecordQuery;
    const std::int64_t top = m_model->bookmarkAt(0);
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
    m_model->setToday(today.year(), LunarOfDate(today).year);
}

bool TMainF::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched == DBGrid1->viewport()) {
        const QDate today = TodayDate();
        if (today != m_ageDay)
            countAgesFrom(today);
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainF::applySort()
{
    const bool asc = fsortarray[static_cast<size_t>(fsortindex)];
    m_model->sortBy(fsortindex, asc);
    syncGridToQuery();
}

void TMainF::DBGrid1TitleClick(int column)
{
    if (!RecordColumns::sortable(column))
        return;
    fsortindex = column;
    fsortarray[static_cast<size_t>(column)] = !fsortarray[static_cast<size_t>(column)];
    applySort();
    m_settings.orderindex = column;
    m_settings.orderasc = fsortarray[static_cast<size_t>(column)];
    try {
        m_settings.WriteToRegistry();
    } catch (const ERegistryException&) {
        // The sort still applies for this run; the settings store reports its own trouble.
    }
}

// ---- list building --------------------------------------------------------------------------

void TMainF::updatequery(const QString& name, TOrderbyType orderby)
{
    Q_UNUSED(orderby); // every caller sorts on the client
    const QString keyword = m_searchShown ? name : QString();
    if (!leaveEditState())
        return;
    TADOQuery& q = m_dm.RecordQuery;
    try {
        if (RecentAction->isChecked()) {
            const QDate today = TodayDate();
            const LunarDate lunar = LunarOfDate(today);
            m_dm.GetGSCLNBirthdayQuery(
                q, QDateTime(today, QTime(0, 0)), static_cast<unsigned short>(lunar.year),
                static_cast<unsigned int>(lunar.month), static_cast<unsigned short>(lunar.day), lunar.leap,
                m_settings.NotifyDays, keyword, QString());
            if (q.IsEmpty())
                InfoMessage(QStringLiteral("最近没有人过生日！"), this);
        } else {
            q.Close();
            q.ClearParams();
            if (keyword.isEmpty()) {
                q.SQL = QStringLiteral("select * from BirthDay");
            } else {
                q.SQL = kKeywordSql;
                q.SetParam(QStringLiteral("k"), containsPattern(keyword));
            }
            q.Open();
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
    // The bar slides in small steps with a repaint after each, as a visible hint of where
    // it comes from and goes to.
    const int full = std::max(m_searchHeight, 1);
    if (open) {
        SearchPanel->setFixedHeight(1);
        SearchPanel->show();
        for (int h = 1; h < full; h += kSlideStep) {
            SearchPanel->setFixedHeight(h);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            QThread::msleep(4);
        }
        SearchPanel->setFixedHeight(full);
    } else {
        for (int h = full; h >= 1; h -= kSlideStep) {
            SearchPanel->setFixedHeight(h);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            QThread::msleep(4);
        }
        SearchPanel->hide();
        SearchPanel->setFixedHeight(full);
    }
}

void TMainF::SearchActionExecute()
{
    // Settle the edited record before the bar moves: kept on it, the bar stays as it is.
    if (!leaveEditState())
        return;
    m_searchShown = !m_searchShown;
    slideSearchBar(m_searchShown);
    if (m_searchShown)
        Edit1->setFocus();
    updatequery(Edit1->text());
}

void TMainF::Edit1Change(const QString& text)
{
    Label1hint->setVisible(text.isEmpty());
    if (m_searchShown)
        updatequery(text);
}

void TMainF::RecentActionExecute()
{
    // Kept on the edited record, the view stays as it was, check mark included.
    if (!leaveEditState()) {
        RecentAction->setChecked(!RecentAction->isChecked());
        return;
    }
    updatequery(Edit1->text());
}

// ---- record commands ---------------------------------------------------------------------

void TMainF::NewActionExecute()
{
    if (!leaveEditState())
        return;
    TNewBthDayF dialog(this);
    // A failed insert reopens the dialog with everything the user typed, until it is
    // saved or cancelled.
    while (dialog.exec() == QDialog::Accepted) {
        const QString name = dialog.Edit1a->text();
        TADOQuery& scratch = m_dm.TempADOQuery;
        int sameName = 0;
        try {
            if (RunSql(&scratch, QStringLiteral("select IID from BirthDay where FName=:n"),
                       {{QStringLiteral("n"), name}})) {
                sameName = scratch.RecordCount();
                ReleaseQuery(scratch);
            }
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
            cancelEditSilently();
            reportPostFailure(e);
            m_dm.RepairDbPermissions();
            FCaled = false;
            continue;
        }
        OnTableScroll(q);
        FCaled = false;
        return;
    }
}

void TMainF::DelActionExecute()
{
    if (!DBGrid1->hasFocus())
        return;
    TADOQuery& q = m_dm.RecordQuery;
    if (!q.Active() || q.IsEmpty())
        return;
    const QString name = editing() ? Edit1a->text() : q.FieldByName(QStringLiteral("FName")).AsString();
    if (Dialogs::instance().ask(RecordTexts::deleteQuestion(name), Dialogs::Buttons::YesNo, QString(),
                                this) != Dialogs::Answer::Yes)
        return;
    cancelEditSilently();
    m_currentBookmark = q.GetBookmark();
    try {
        q.Delete();
    } catch (const EDatabaseError& e) {
        reportDatabaseError(e);
        return;
    }
    FCaled = false;
}

void TMainF::N58Click()
{
    if (!leaveEditState())
        return;
    Tmulti_select_form form(m_dm, m_model, this);
    form.exec();
    if (form.deletedAny())
        FCaled = false;
    OnTableScroll(m_dm.RecordQuery);
}

// ---- shell commands ----------------------------------------------------------------------

void TMainF::AboutActionExecute()
{
    TaboutForm about(this);
    about.exec();
}

void TMainF::CheckActionExecute()
{
    StartNotifierOnDemand();
}

void TMainF::N33Click()
{
    Launcher::openUrl(WebAddresses::homePage());
}

void TMainF::N54Click()
{
    Launcher::openUrl(WebAddresses::supportPage());
}

// ---- closing -----------------------------------------------------------------------------

int TMainF::totalRecordCount(bool* ok)
{
    *ok = false;
    TADOQuery& scratch = m_dm.TempADOQuery;
    try {
        if (!RunSql(&scratch, QStringLiteral("select count(*) from BirthDay")))
            return 0;
        const int count = scratch.Fields(0).AsInteger();
        ReleaseQuery(scratch);
        *ok = true;
        return count;
    } catch (const EDatabaseError&) {
        return 0;
    }
}

bool TMainF::canClose()
{
    if (editing()) {
        const QString question =
            Edit1a->text().isEmpty()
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
    bool counted = false;
    const int count = totalRecordCount(&counted);
    if (counted && RecordTexts::backupSuggested(count, m_settings.lastsaverecordcount)) {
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
    if (m_closeAccepted) {
        event->accept();
        return;
    }
    if (!canClose()) {
        event->ignore();
        return;
    }
    m_closing = true;
    m_closeAccepted = true;
    savePlacement();
    event->accept();
}

void TMainF::CloseOnTerminate()
{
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
        QTimer::singleShot(0, this, &TMainF::finishTermination);
        return;
    }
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
    const qint64 iid = q.FieldByName(QStringLiteral("IID")).AsLargeInt();
    QString problem = panelSaveProblem();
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
    cancelEditSilently();
}

bool TMainF::CommitSessionData(bool mayInteract)
{
    if (!mayInteract) {
        settleEditWithoutAsking("logout");
        return true;
    }
    return canClose();
}

void TMainF::RaiseFromAnotherStart()
{
    if (isVisible()) {
        if (isMinimized())
            setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        raise();
        activateWindow();
    }
    // A box that waits for an answer stays in front of the window.
    if (QWidget* box = QApplication::activeModalWidget()) {
        box->raise();
        box->activateWindow();
    }
}
