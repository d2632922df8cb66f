#pragma once

#include "common/database/EDatabaseError.h"
#include "manager/RecordFormValues.h"

#include <QMainWindow>
#include <array>
#include <cstdint>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QWidget;
class RecordGridModel;
class TADOQuery;
class TAppSettings;
class TDataSource;
class TDM1;
class TNewBthDayF;
class TVekDatePicker;

enum TOrderbyType
{
    otDefault,
    otYear,
    otMonth
};

// Thrown out of the record query's before-cancel event when the user asked to save the
// edited record and saving failed: the move (or reopen) that was about to drop the edit
// stops, and the typed values stay in the panel. It is a database error, so code that
// moves the record query and already handles those stops cleanly too.
class ERowChangeAborted : public EDatabaseError
{
public:
    ERowChangeAborted() : EDatabaseError(QStringLiteral("保存记录失败，记录仍在编辑中。")) {}
};

// The manager's main window: the record list with its detail panel, search bar and status
// bar on the first page, the calendar on the second; the menus and toolbar; the close
// query. It works on the data module's RecordQuery and owns the grid's model.
class TMainF : public QMainWindow
{
    Q_OBJECT

public:
    explicit TMainF(TDM1& dm, QWidget* parent = nullptr);
    ~TMainF() override;

    // Data module events.
    void OnTableScroll(TADOQuery& Sender);
    void OnDbStateChange(TDataSource& Sender);
    void ShowDBStatus(TDataSource& Sender);
    void OnBeforeCancel(TADOQuery& Sender);

    // Rebuilds the result set for a keyword (taken as empty while the search bar is hidden).
    void updatequery(const QString& name, TOrderbyType orderby = otDefault);
    // Copies the detail panel, or the new-record dialog, into the current row of dataSet,
    // which the caller has put into edit or insert state. Does not post.
    void FillRecordFromForm(TADOQuery& dataSet);
    void FillRecordFromForm(TADOQuery& dataSet, const TNewBthDayF& form);
    RecordFormValues panelValues() const;

    // The stop request (SIGTERM): closes the window as the user would, close query
    // included. A box already on screen is dismissed first, as closing it would, so a stop
    // request never waits for a click.
    void CloseOnTerminate();

    // Commands.
    void SaveActionExecute();
    void SearchActionExecute();
    void RecentActionExecute();
    void NewActionExecute();
    void DelActionExecute();
    void N58Click();
    void AboutActionExecute();
    void CheckActionExecute();
    void N33Click();
    void N54Click();
    void DBGrid1TitleClick(int column);

    bool searchBarShown() const { return m_searchShown; }
    RecordGridModel* gridModel() const { return m_model; }

    // The export of all records, run when the close query's backup question is answered
    // Yes; assigned by the export commands.
    std::function<void()> SaveAllToAction;

    // Window state.
    bool FCaled = false; // the calendar's day counts are valid
    bool m_closing = false;
    int fsortindex = 0;
    std::array<bool, 10> fsortarray{};

    // Controls, named as the other commands know them.
    QTabWidget* PageControl1 = nullptr;
    QTableView* DBGrid1 = nullptr;
    QWidget* SearchPanel = nullptr;
    QLineEdit* Edit1 = nullptr;   // keyword
    QLabel* Label1hint = nullptr; // "<-在此输入"
    QLineEdit* Edit1a = nullptr;  // name
    TVekDatePicker* VekDatePicker1 = nullptr;
    QLineEdit* Edit2 = nullptr; // phone
    QComboBox* ComboBox1 = nullptr;
    QLineEdit* Edit3 = nullptr; // card
    QLineEdit* Edit4 = nullptr; // points
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* SaveButton = nullptr;
    QLabel* Label3 = nullptr;
    std::array<QLabel*, 3> StatusPanels{};

    QAction* NewAction = nullptr;
    QAction* DelAction = nullptr;
    QAction* SaveAction = nullptr;
    QAction* RecentAction = nullptr;
    QAction* SearchAction = nullptr;
    QAction* FileExit1 = nullptr;
    QAction* SupportAction = nullptr;
    QAction* N58 = nullptr;
    QAction* CheckAction = nullptr;
    QAction* N33 = nullptr;
    QAction* N54 = nullptr;
    QAction* AboutAction = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildActions();
    void buildMenus();
    void buildListPage();
    QWidget* buildPanel();
    void FormCreate();
    QString placementKey() const;
    void restorePlacement();
    void savePlacement();
    void hookDataModule();
    void unhookDataModule();

    void Edit1aChange();
    void ComboBox1Change();
    void Edit1Change(const QString& text);
    void Memo1Change();
    void startEditing();
    void showReminderHint();
    void fillPanel(TADOQuery& query);
    void clearPanel();
    void setRecordControlsEnabled(bool on);
    void syncGridToQuery();
    void gridRowChanged(int row);
    void slideSearchBar(bool open);
    void applySort();

    bool editing() const;
    bool panelDateUsable(); // says "输入日期错误!" when the panel's birthday cannot be stored
    bool postPanel();       // fill, post; a failure is reported and the edit kept
    bool postPanelWithRepair();
    void cancelEditSilently();
    bool leaveEditState(); // false when the user's save failed
    bool canClose();
    int totalRecordCount(bool* ok);
    void reportDatabaseError(const EDatabaseError& e);
    void reportPostFailure(const EDatabaseError& e);

    TDM1& m_dm;
    TAppSettings& m_settings;
    RecordGridModel* m_model = nullptr;
    bool mask = false;
    bool m_searchShown = false;
    bool m_syncingGrid = false;
    bool m_silentCancel = false;
    bool m_inEditChange = false;
    bool m_closeAccepted = false;
    std::int64_t m_currentBookmark = -1;
    int m_searchHeight = 0;
    int m_todayYear = 0;
    int m_todayLunarYear = 0;
};
