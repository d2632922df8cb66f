#pragma once

#include "common/database/EDatabaseError.h"
#include "common/database/RecordLookups.h"
#include "manager/RecordFormValues.h"

#include <QDate>
#include <QMainWindow>
#include <array>
#include <cstdint>
#include <functional>

class AuxiliaryActions;
class CalendarPage;
class QAction;
class QLabel;
class QMenu;
class QLineEdit;
class QPropertyAnimation;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;
class ExchangeActions;
class RecordForm;
class RecordGridModel;
class TADOQuery;
class TAppSettings;
class TDataSource;
class TDM1;
class TNewBthDayF;
class UpdateCheck;

enum TOrderbyType
{
    otDefault,
    otYear,
    otMonth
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
    // Asks whether to save the edited record before it is dropped; false keeps it (the
    // question put away, or saving failed) and the move that was about to drop it stops.
    bool OnBeforeCancel(TADOQuery& Sender);

    // Rebuilds the result set for a keyword (taken as empty while the search bar is hidden).
    void updatequery(const QString& name, TOrderbyType orderby = otDefault);
    // Copies the detail panel, or the new-record dialog, into the current row of dataSet,
    // which the caller has put into edit or insert state. Does not post.
    void FillRecordFromForm(TADOQuery& dataSet);
    void FillRecordFromForm(TADOQuery& dataSet, const TNewBthDayF& form);
    RecordFormValues panelValues() const;

    // The stop request (SIGTERM: logout, shutdown, package upgrade) ends the window at once
    // and asks nothing. Boxes on screen are dismissed; an edited record that passes the save
    // checks is saved, any other edit is dropped and logged; no backup is suggested.
    void CloseOnTerminate();
    // Logout through the session manager, before it ends the program. With leave to
    // interact, the close query is asked and false means the user wants to stay (the
    // logout is cancelled); without it, the edit is settled as for a stop request. The
    // backup question comes at most once per run, so the close that follows asks nothing.
    bool CommitSessionData(bool mayInteract);
    // Another start of the manager asked for this one: show the window (or the box that is
    // up) in front and active.
    void RaiseFromAnotherStart();
    // A record file given at start or handed over by a later start: asks, then imports.
    void OfferImport(const QString& path);

    // Commands, each wired to its action.
    void saveRecord();
    void toggleSearchBar();
    void toggleRecentView();
    void addRecord();
    void deleteCurrentRecord();
    void deleteTickedRecords();
    void showAbout();
    void showOptions();
    void checkBirthdaysNow();
    void openHomePage();
    void openForum();
    void sortByColumn(int column);
    // The panel's "增添积分": points and their history line as edits of the panel.
    void addPoints();

    bool searchBarShown() const { return m_searchShown; }
    RecordGridModel* gridModel() const { return m_model; }
    // False once a record was added or deleted: the calendar page counts its days again.
    bool calendarMarksValid() const { return m_calendarMarksValid; }
    // The calendar page says so once it has counted its days.
    void setCalendarMarksValid(bool valid) { m_calendarMarksValid = valid; }
    bool closing() const { return m_closing; }

    // The export of all records, run when the close query's backup question is answered
    // Yes; assigned by the export commands.
    std::function<void()> SaveAllToAction;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildActions();
    void buildMenus();
    void wireExchangeCommands(QMenu* file);
    void wireAuxiliaryCommands();
    void buildListPage();
    QWidget* buildSearchBar(QWidget* parent);
    QWidget* buildPanel();
    void FormCreate();
    QString placementKey() const;
    void restorePlacement();
    void savePlacement();
    void hookDataModule();
    void unhookDataModule();

    void onRecordFieldEdited();
    void onSexChosen();
    void onKeywordEdited(const QString& text);
    void onNoteEdited();
    void startEditing();
    void showReminderHint();
    void fillPanel(TADOQuery& query);
    void clearPanel();
    void syncGridToQuery();
    void gridRowChanged(int row);
    void slideSearchBar(bool open);
    void applySort();
    void pageShown(int index);

    bool editing() const;
    bool panelDateUsable(); // says "输入日期错误!" when the panel's birthday cannot be stored
    bool postPanel();       // fill, post; a failure is reported and the edit kept
    bool postPanelWithRepair();
    void cancelEditSilently();
    bool leaveEditState(); // false when the user's save failed
    bool canClose();
    void finishTermination();
    void settleEditWithoutAsking(const char* reason);
    QString panelSaveProblem() const; // the message of the first failed save check, or empty
    void moveToTopRow();
    void countAgesFrom(const QDate& today);
    void reportDatabaseError(const EDatabaseError& e);
    void reportPostFailure(const EDatabaseError& e);

    QTabWidget* m_pageTabs = nullptr;
    CalendarPage* m_calendarPage = nullptr;
    QTableView* m_recordGrid = nullptr;
    QWidget* m_searchBar = nullptr;
    QPropertyAnimation* m_searchSlide = nullptr;
    QLineEdit* m_keywordEdit = nullptr;
    QLabel* m_keywordHintLabel = nullptr; // "<-在此输入"
    RecordForm* m_panel = nullptr;
    QPushButton* m_saveButton = nullptr;
    QLabel* m_panelHintLabel = nullptr; // the reminder setting, or that there are no records
    QLabel* m_stateStatusLabel = nullptr;
    QLabel* m_countStatusLabel = nullptr;
    QLabel* m_todayStatusLabel = nullptr;

    QAction* m_actionAddRecord = nullptr;
    QAction* m_actionDeleteRecord = nullptr;
    QAction* m_actionSaveRecord = nullptr;
    QAction* m_actionShowRecent = nullptr;
    QAction* m_actionToggleSearch = nullptr;
    QAction* m_actionExit = nullptr;
    QAction* m_actionOpenSupport = nullptr;
    QAction* m_actionDeleteTicked = nullptr;
    QAction* m_actionCheckBirthdays = nullptr;
    QAction* m_actionOpenHomePage = nullptr;
    QAction* m_actionOpenForum = nullptr;
    QAction* m_actionShowAbout = nullptr;
    QAction* m_actionShowOptions = nullptr;

    TDM1& m_dm;
    TAppSettings& m_settings;
    RecordGridModel* m_model = nullptr;
    ExchangeActions* m_exchange = nullptr;
    AuxiliaryActions* m_auxiliary = nullptr;
    UpdateCheck* m_updateCheck = nullptr; // the update command, its tool button and worker
    RecordLookups m_lookups;
    bool m_calendarMarksValid = false;
    bool m_closing = false;
    int m_sortColumn = 0;
    std::array<bool, 10> m_ascendingByColumn{};
    bool m_searchShown = false;
    bool m_syncingGrid = false;
    bool m_silentCancel = false;
    bool m_inEditChange = false;
    bool m_closeAccepted = false;
    std::int64_t m_currentBookmark = -1;
    bool m_terminating = false;
    bool m_backupAsked = false;
    QDate m_ageDay; // the day the age column counts from
};
