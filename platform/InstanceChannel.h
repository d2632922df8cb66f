#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>

class QLocalServer;
class QLocalSocket;

// Messages to the copy of a program that already runs: a local socket beside its
// single-instance lock. The running program listens; a later start connects, sends one
// message and ends.
//
// A message is a command word of lower-case ASCII letters, optionally followed by one blank
// and an argument (UTF-8 text, for example a file path), and ended by a NUL byte, at most
// kMaxMessage bytes in all; one message per connection. Unknown commands are for the
// receiver to ignore, so that new ones can be added without breaking older programs.
//
// Only the same user can send: the socket lives in the user's private runtime folder
// (0700), the socket file is for its owner only, and the receiver checks every peer's user
// id (SO_PEERCRED) and closes connections of any other user unread.
class InstanceChannel : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxCommand = 32;
    static constexpr int kMaxMessage = 8192;

    struct Message
    {
        QString command;
        QString argument;
    };

    explicit InstanceChannel(QObject* parent = nullptr);
    ~InstanceChannel() override;

    // Listens at path. A socket file left by a run that crashed is replaced, so call this
    // only while holding the single-instance lock: then no running program owns it.
    bool listen(const QString& path);
    QString path() const;

    // Sends one message to the program listening at path and returns at once: true when
    // it was handed over, false when nobody listens or the message cannot be framed. Needs
    // no event loop; blocks for at most about timeoutMs.
    static bool send(const QString& path, const QString& command, const QString& argument = QString(),
                     int timeoutMs = 1000);

    // The bytes of a message with its ending NUL; empty when the command is not a word of
    // lower-case letters, the argument holds a NUL, or the whole is too long.
    static QByteArray frame(const QString& command, const QString& argument = QString());
    // A message from its bytes without the ending NUL; nothing when they do not form one.
    static std::optional<Message> parse(const QByteArray& bytes);

signals:
    void received(const QString& command, const QString& argument);

private:
    void acceptConnections();
    void accept(QLocalSocket* socket);

    QLocalServer* m_server;
};
