#pragma once

#include "maker/orv_common/orv_update.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

class QAction;
class QIcon;
class QTimer;
class QToolBar;
class QToolButton;
class QWidget;
class TAppSettings;
class THttpDownloadThread;

// The manager's update check: the command "看看程序更新没有", the check at start, the blinking
// tool button "软件有新版本!" and the offer dialog. It owns the download worker and the last
// result of the document reader, and gives both back when it is destroyed (the worker's GET
// is ended, not waited out). Only http and https links are ever opened, through openLink;
// nothing downloaded is run.
class UpdateCheck : public QObject
{
    Q_OBJECT

public:
    // The window owns this object; its dialogs and boxes belong to the window.
    UpdateCheck(TAppSettings& settings, QWidget* window);
    ~UpdateCheck() override;

    // "Brivano-(version)", the main window's title.
    static QString MainTitle();
    // True for an address the browser may be given: http or https with a host.
    static bool IsOpenableLink(const QString& link);

    QAction* updateAction() const { return m_updateAction; }
    // Puts the (hidden) tool button at the end of the tool bar.
    void placeButtonOn(QToolBar* toolBar);
    // The check when the window is created: only when auto_check_update is on, and only the
    // button tells of an outcome.
    void checkAtStart();

    void UpdateActionExecute();
    void CheckForUpdate();
    void RequestUpdateDocument(const QString& url);
    void toolbtnHasUpdateClick();
    // A request is on its way (or its result was ignored because the window is closing).
    bool requestRunning() const { return m_updateHttpThread != nullptr; }

    // Answers whether the window has decided to close: a result arriving then is ignored.
    std::function<bool()> windowClosing;
    // Opens a link in the browser; tests watch it.
    std::function<bool(const QString&)> openLink;
    // The longest one request may take.
    std::chrono::milliseconds requestTimeout;

signals:
    // A result was taken and everything it led to (a box, the offer dialog) is over.
    void checkFinished();

private:
    void WmUpdateThreadResult(THttpDownloadThread* worker, bool success);
    void ProcessUpdateThreadResults(bool success, const QByteArray& document, const QString& errorText);
    void releaseResult();
    void blink();
    void showButton(bool visible);
    bool offerWaiting() const; // the tool button is up

    TAppSettings& m_settings;
    QWidget* m_window;
    QAction* m_updateAction = nullptr;
    QToolButton* m_hasUpdateButton = nullptr;
    QAction* m_hasUpdateButtonPlace = nullptr; // the tool bar's handle on the button
    QTimer* m_updateButtonTimer = nullptr;
    std::unique_ptr<THttpDownloadThread> m_updateHttpThread;
    tnoticeItems* m_pnoticeItems = nullptr;
    bool m_updateneewshow = false;
    bool m_pictureShown = false;
};
