#pragma once

#include "common/exchange/BirthdayRow.h"
#include "notifier/ReminderLists.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class FaceButton;
class QLabel;
class QTextBrowser;
class QTimer;
class TAppSettings;

// The reminder window: the page in a browser control over a bar of picture buttons (phone
// numbers, manager, save or password, close) and the optional ten-second countdown.
class TNVKNotifyF : public QWidget
{
    Q_OBJECT
public:
    // Opens the database again with `password` and runs the due query; false when the
    // database could not be opened (the opener has said why). Set by the program.
    using UnlockHandler = std::function<bool(const QString& password, QList<BirthdayRow>* rows)>;
    using StartManagerHandler = std::function<bool()>;

    explicit TNVKNotifyF(TAppSettings& settings, QWidget* parent = nullptr);
    ~TNVKNotifyF() override;

    // Whether the details may be shown; the save button shows when they may, the password
    // button when they may not.
    void setPswCookie(bool cookie);
    bool pswCookie() const { return FPswCookie; }
    // The due rows of the start-up query, shown when the window first appears.
    void setStartupRows(const QList<BirthdayRow>& rows) { m_startupRows = rows; }
    // The birthdays of the days nobody saw the reminder (ReminderLists::missedList); they
    // lead the page.
    void setMissedList(const QList<tlistiteminfo>& missed) { m_missedList = missed; }
    void setUnlockHandler(UnlockHandler handler) { m_unlock = std::move(handler); }
    void setStartManagerHandler(StartManagerHandler handler) { m_startManager = std::move(handler); }

    void SetTable(const QList<BirthdayRow>& rows);
    void SetList(const QList<tlistiteminfo>& todayList, const QList<tlistiteminfo>& recentList);

    // The page as loaded into the browser (empty when it could not be written).
    QString pageHtml() const { return m_pageHtml; }
    int countdownTicks() const { return FCount; }
    const std::optional<ReminderLists>& lists() const { return FLists; }

public slots:
    // The bar's commands. Each runs at the event loop's boundary: an error that escapes
    // the core is shown and the window goes on.
    void closeReminder();
    void startManager();
    void saveShownRecords();
    void enterPassword();
    void exportPhoneNumbers();
    void onCountdownTick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    QWidget* buildButtonBar();
    void restorePlacement();
    void stopCountdown();
    void saveRecordsToFile();
    void writePhoneNumbersToFile();
    void showPage(const QByteArray& page);
    QString askTargetFile(const QString& filter, int filterIndex, const QString& proposed,
                          const QString& csvSuffix, const QString& otherSuffix, bool* csv);

    TAppSettings& m_settings;
    QList<BirthdayRow> m_startupRows;
    QList<tlistiteminfo> m_missedList;
    std::optional<QList<BirthdayRow>> FDatasource; // the rows behind the page
    int FCount = 0;
    std::optional<ReminderLists> FLists; // ftoday_list and frecent_list
    bool ffirstshow = true;
    bool FPswCookie = false;
    QString m_pageHtml;
    UnlockHandler m_unlock;
    StartManagerHandler m_startManager;

    QTextBrowser* m_pageBrowser = nullptr;
    QWidget* m_buttonBar = nullptr;
    QLabel* m_countdownLabel = nullptr;
    QTimer* m_countdownTimer = nullptr;
    FaceButton* m_closeButton = nullptr;
    FaceButton* m_saveButton = nullptr;
    FaceButton* m_passwordButton = nullptr; // in the save button's place while locked
    FaceButton* m_managerButton = nullptr;
    FaceButton* m_phoneExportButton = nullptr;
};
