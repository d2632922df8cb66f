#pragma once

#include "notifier/ReminderNotice.h"

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <utility>

class QDBusPendingCallWatcher;

// The reminder's entry in the desktop's notification list, through the notification
// service on the session bus (org.freedesktop.Notifications). Without a session bus, or
// with nobody on it serving notifications (plain X, Xvfb), nothing is sent. The call
// itself is asynchronous: a server that hangs never holds the reminder up.
class DesktopNotifier : public QObject
{
    Q_OBJECT
public:
    static constexpr int kNameCheckTimeoutMs = 500;
    static constexpr int kNotifyTimeoutMs = 3000;

    explicit DesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    // True when the notification went out to a server (its answer comes later).
    bool send(const ReminderNotice& notice);
    // The id the server gave the notification; 0 until it has answered.
    uint notificationId() const { return m_id; }

signals:
    // The user chose "查看" on this notification.
    void viewRequested();
    // The server answered the notification (or the call failed, ok false).
    void answered(bool ok);

private slots:
    void onActionInvoked(uint id, const QString& actionKey);

private:
    bool serverPresent();
    void onNotifyFinished(QDBusPendingCallWatcher* watcher);

    QDBusConnection m_bus;
    uint m_id = 0;
    bool m_listening = false;
    QList<std::pair<uint, QString>> m_earlyActions; // actions seen before the id was known
};
