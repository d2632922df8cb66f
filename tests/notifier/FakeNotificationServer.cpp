// A stand-in for the desktop's notification service on a private bus, for the notifier's
// tests: fake-notification-server <record file> answer|hang|invoke
// Each Notify call is appended to the record file as one line:
// summary TAB body TAB actions joined by | TAB expire_timeout TAB resident hint.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QObject>
#include <QTimer>
#include <QVariantMap>
#include <cstdio>

class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    FakeNotifications(QString recordPath, QString mode)
        : m_recordPath(std::move(recordPath)), m_mode(std::move(mode))
    {
    }

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout,
                const QDBusMessage& message)
    {
        Q_UNUSED(appName);
        Q_UNUSED(replacesId);
        Q_UNUSED(appIcon);
        QFile record(m_recordPath);
        if (record.open(QIODevice::Append)) {
            const QString line =
                QStringList{summary, body, actions.join(QLatin1Char('|')), QString::number(expireTimeout),
                            hints.value(QStringLiteral("resident")).toString()}
                    .join(QLatin1Char('\t')) +
                QLatin1Char('\n');
            record.write(line.toUtf8());
        }
        if (m_mode == QLatin1String("hang")) {
            message.setDelayedReply(true); // and never answered
            return 0;
        }
        if (m_mode == QLatin1String("invoke")) {
            QTimer::singleShot(0, this, [this] {
                emit ActionInvoked(8, QStringLiteral("view"));    // somebody else's
                emit ActionInvoked(7, QStringLiteral("dismiss")); // not ours to handle
                emit ActionInvoked(7, QStringLiteral("view"));
            });
        }
        return 7;
    }

signals:
    void ActionInvoked(uint id, const QString& actionKey);

private:
    QString m_recordPath;
    QString m_mode;
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    QDBusConnection bus = QDBusConnection::sessionBus();
    FakeNotifications server(args[1], args[2]);
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications")))
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}

#include "FakeNotificationServer.moc"
