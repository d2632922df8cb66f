#include "notifier/DesktopNotifier.h"

#include "notifier/NotifierLog.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>
#include <utility>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kViewAction = QStringLiteral("view");

// A question to the bus itself, answered at once by any working bus; the short time-out
// only guards against a bus that is not.
QDBusMessage askBus(QDBusConnection& bus, const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                          QStringLiteral("/org/freedesktop/DBus"),
                                                          QStringLiteral("org.freedesktop.DBus"), method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, DesktopNotifier::kNameCheckTimeoutMs);
}

} // namespace

DesktopNotifier::DesktopNotifier(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus))
{
}

bool DesktopNotifier::serverPresent()
{
    if (!m_bus.isConnected())
        return false;
    const QDBusMessage owner = askBus(m_bus, QStringLiteral("NameHasOwner"), {kService});
    if (owner.type() == QDBusMessage::ReplyMessage && owner.arguments().value(0).toBool())
        return true;
    // A server the bus starts on the first call has no owner yet.
    const QDBusMessage activatable = askBus(m_bus, QStringLiteral("ListActivatableNames"), {});
    return activatable.type() == QDBusMessage::ReplyMessage &&
           activatable.arguments().value(0).toStringList().contains(kService);
}

bool DesktopNotifier::send(const ReminderNotice& notice)
{
    if (notice.summary.isEmpty() || !serverPresent()) {
        NotifierLog::info("no desktop notification sent");
        return false;
    }
    if (!m_listening) {
        // From any sender: the bus tells us the server's own name only later, and a click
        // that came before would be lost. The id tells ours from other notifications. (D-Bus
        // signals connect by signature only.)
        m_listening = m_bus.connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                                    SLOT(onActionInvoked(uint, QString)));
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // No expiry of our own and no "transient" hint: the entry stays in the desktop's list
    // after the window has closed itself. "resident" keeps it there after "查看" too.
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(1)));
    hints.insert(QStringLiteral("resident"), true);
    call.setArguments({QStringLiteral("Brivano"), uint(0), QString(), notice.summary, notice.body,
                       QStringList{kViewAction, QStringLiteral("查看")}, hints, int(-1)});
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kNotifyTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &DesktopNotifier::onNotifyFinished);
    return true;
}

void DesktopNotifier::onNotifyFinished(QDBusPendingCallWatcher* watcher)
{
    const QDBusPendingReply<uint> reply = *watcher;
    watcher->deleteLater();
    if (reply.isError()) {
        NotifierLog::error("desktop notification failed: %s", reply.error().message().toUtf8().constData());
        emit answered(false);
        return;
    }
    m_id = reply.value();
    emit answered(true);
    // The bus keeps the server's order, but a signal may be handed to us before the reply.
    const QList<std::pair<uint, QString>> early = std::exchange(m_earlyActions, {});
    for (const auto& [id, actionKey] : early)
        onActionInvoked(id, actionKey);
}

void DesktopNotifier::onActionInvoked(uint id, const QString& actionKey)
{
    if (m_id == 0) {
        m_earlyActions.append({id, actionKey});
        return;
    }
    if (id == m_id && (actionKey == kViewAction || actionKey == QStringLiteral("default")))
        emit viewRequested();
}
