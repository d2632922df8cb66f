#pragma once

#include "common/exchange/BirthdayRow.h"
#include "notifier/ReminderLists.h"
#include "notifier/TFaceImage.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QTextBrowser;
class QTimer;
class TAppSettings;

// The reminder window: the page in a browser control over a bar of picture buttons (close,
// save or password, manager, phone numbers) and the optional ten-second countdown.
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

    // Whether the details may be shown; the save face shows when they may, the password
    // face when they may not.
    void setPswCookie(bool cookie);
    bool pswCookie() const { return FPswCookie; }
    // The due rows of the start-up query, shown when the window first appears.
    void setStartupRows(const QList<BirthdayRow>& rows) { FStartupRows = rows; }
    void setUnlockHandler(UnlockHandler handler) { FUnlock = std::move(handler); }
    void setStartManagerHandler(StartManagerHandler handler) { FStartManager = std::move(handler); }

    void SetTable(const QList<BirthdayRow>& rows);
    void SetList(const QList<tlistiteminfo>& todayList, const QList<tlistiteminfo>& recentList);

    // The page as loaded into the browser (empty when it could not be written).
    QString pageHtml() const { return FPageHtml; }
    int countdownTicks() const { return FCount; }
    const std::optional<ReminderLists>& lists() const { return FLists; }

    QWidget* Panel1;
    QTextBrowser* WebBrowser1;
    QWidget* Panel2;
    QLabel* Label1;
    QTimer* Timer1;
    TFaceImage* Image5; // close
    TFaceImage* Image2;
    TFaceImage* Image1; // save
    TFaceImage* Image4;
    TFaceImage* Image8; // password
    TFaceImage* Image7;
    TFaceImage* Image6; // manager
    TFaceImage* Image3;
    TFaceImage* Image9; // phone numbers
    TFaceImage* Image10;

public slots:
    void Image2Click();  // close
    void Image3Click();  // open the manager
    void Image4Click();  // save the shown records
    void Image7Click();  // enter the password
    void Image10Click(); // export phone numbers
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct FacePair
    {
        TFaceImage* normal;
        TFaceImage* hover;
    };

    void FormCreate();
    void FormShow();
    void layoutButtons();
    void placeCountdown();
    void restorePlacement();
    void Panel2MouseMove(QPoint pos);
    QList<FacePair> visiblePairs() const;
    void stopCountdown();
    void showPage(const QByteArray& page);
    QString askTargetFile(const QString& filter, int filterIndex, const QString& proposed,
                          const QString& csvSuffix, const QString& otherSuffix, bool* csv);

    TAppSettings& FSettings;
    QList<BirthdayRow> FStartupRows;
    std::optional<QList<BirthdayRow>> FDatasource; // the rows behind the page
    int FCount = 0;
    std::optional<ReminderLists> FLists; // ftoday_list and frecent_list
    bool ffirstshow = true;
    bool FPswCookie = false;
    QString FPageHtml;
    UnlockHandler FUnlock;
    StartManagerHandler FStartManager;
};
