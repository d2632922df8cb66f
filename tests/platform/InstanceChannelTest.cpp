/*
 * Tests a local-socket channel through which one program instance hands a command word, and
 * optionally an argument, to the instance that listens. The static frame and parse pair define the
 * wire form, checked on its own: the command, then optionally one space and the UTF-8 argument,
 * then a single ending NUL. frame returns an empty array when a rule is broken. The fixture tests
 * listen on a socket in a per-test home, send through the static send, and watch the received
 * signal with a spy. Some tests also write bytes from a bare POSIX socket that does not follow the
 * rules.
 */
#include "platform/InstanceChannel.h"

#include "TestHome.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The explicit size keeps embedded and trailing NUL bytes, because the one-argument const char*
// constructor stops at the first NUL.
QByteArray bytes(const char* text, int size)
{
    return QByteArray(text, size);
}

TEST(InstanceChannelFrame, CommandWordOptionalArgumentAndEndingNul)
{
    // "raise" frames to its five bytes plus one NUL, six in all, and a missing argument adds no
    // space.
    EXPECT_EQ(InstanceChannel::frame(QStringLiteral("raise")), bytes("raise\0", 6));
    // The argument comes after one space and is UTF-8 encoded, and the space inside it is kept as
    // it is.
    EXPECT_EQ(InstanceChannel::frame(QStringLiteral("open"), QStringLiteral("/tmp/生日 1.ntd")),
              QByteArray("open /tmp/") + QStringLiteral("生日").toUtf8() + bytes(" 1.ntd\0", 7));

    // A command of exactly kMaxCommand characters is still accepted, while the same command with
    // one more character in the table below is refused, so the limit includes its own value.
    const QString longest(InstanceChannel::kMaxCommand, QLatin1Char('a'));
    EXPECT_FALSE(InstanceChannel::frame(longest).isEmpty());
    // Each row must frame to an empty array, which is how frame refuses. The rows are: an empty
    // command, a capital, an inner space, a digit, non-ASCII letters, one character over
    // kMaxCommand, a NUL inside the argument, and an argument of kMaxMessage characters.
    const struct
    {
        QString command;
        QString argument;
    } refused[] = {
        {QString(), QString()},
        {QStringLiteral("Raise"), QString()},
        {QStringLiteral("ra ise"), QString()},
        {QStringLiteral("raise2"), QString()},
        {QStringLiteral("弹出"), QString()},
        {longest + QLatin1Char('a'), QString()},
        {QStringLiteral("open"), QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")},
        {QStringLiteral("open"), QString(InstanceChannel::kMaxMessage, QLatin1Char('x'))},
    };
    // On failure the command is printed to name the row, so the two "open" rows print the same
    // name.
    for (const auto& c : refused)
        EXPECT_TRUE(InstanceChannel::frame(c.command, c.argument).isEmpty()) << c.command.toStdString();
}

TEST(InstanceChannelFrame, ParseReadsWhatFrameWrites)
{
    for (const QString& argument : {QString(), QStringLiteral("/home/u/a b.ntd"), QStringLiteral(" x ")}) {
        const QByteArray framed = InstanceChannel::frame(QStringLiteral("open"), argument);
        ASSERT_FALSE(framed.isEmpty());
        // chopped(1) drops the ending NUL, so parse is given only the message body.
        const auto message = InstanceChannel::parse(framed.chopped(1));
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(message->command, QStringLiteral("open"));
        // The empty argument comes back empty and " x " keeps both spaces. This shows that parse
        // splits only at the first space after the command.
        EXPECT_EQ(message->argument, argument);
    }
    // Bodies parse must refuse: an empty one, a leading space (an empty command), capitals, an
    // inner NUL, and a body as long as kMaxMessage.
    for (const QByteArray& junk : {QByteArray(), QByteArray(" raise"), QByteArray("RAISE"),
                                   bytes("ra\0se", 5), QByteArray(InstanceChannel::kMaxMessage, 'a')})
        EXPECT_FALSE(InstanceChannel::parse(junk).has_value()) << junk.toStdString();
}

class InstanceChannelTest : public ::testing::Test
{
protected:
    // The socket lives in the runtime folder of this fixture's own TestHome, so each test gets a
    // fresh path.
    QString socketPath() const { return home.runtimeDir() + QStringLiteral("/test.sock"); }

    // Writes raw bytes as a sender that does not follow the rules would; returns the
    // connected socket (or -1), left open.
    int rawSend(const QByteArray& data)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The address is zero-filled first, so copying the name without its NUL still leaves
        // sun_path terminated.
        struct sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(socketPath());
        std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
        if (::connect(fd, reinterpret_cast<const struct sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        // The result of send is not checked, because the tests judge only by what the listener
        // does with the bytes. The fd stays open so the caller can see the far side close it.
        [[maybe_unused]] const ssize_t n =
            ::send(fd, data.constData(), static_cast<size_t>(data.size()), MSG_NOSIGNAL);
        return fd;
    }

    TestHome home;
};

TEST_F(InstanceChannelTest, MessagesReachTheListener)
{
    InstanceChannel channel;
    ASSERT_TRUE(channel.listen(socketPath()));
    QSignalSpy spy(&channel, &InstanceChannel::received);
    // send returns true here, and the spy then runs the event loop for up to five seconds until
    // received is emitted.
    ASSERT_TRUE(InstanceChannel::send(socketPath(), QStringLiteral("raise")));
    ASSERT_TRUE(spy.wait(5000));
    // received carries the command first and the argument second, and a command without an
    // argument arrives with an empty string.
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("raise"));
    EXPECT_EQ(spy.at(0).at(1).toString(), QString());

    // Spaces and non-ASCII letters in a path check that the argument survives UTF-8 framing
    // unchanged.
    const QString file = QStringLiteral("/home/用户/生日 备份.ntd");
    ASSERT_TRUE(InstanceChannel::send(socketPath(), QStringLiteral("open"), file));
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(spy.at(1).at(0).toString(), QStringLiteral("open"));
    EXPECT_EQ(spy.at(1).at(1).toString(), file);
}

TEST_F(InstanceChannelTest, TheSocketIsTheOwnersOnly)
{
    InstanceChannel channel;
    ASSERT_TRUE(channel.listen(socketPath()));
    // Every group and other bit is listed, and the socket file must have none of them, so only its
    // owner can connect.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFileInfo(socketPath()).permissions() & others, QFileDevice::Permissions());
}

// A run that crashed leaves its socket file; the next holder of the lock takes it over.
TEST_F(InstanceChannelTest, AStaleSocketFileIsReplaced)
{
    // A socket file nobody listens on, as a killed program leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(socketPath());
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    // Binding without listening creates the socket file. Once the fd is closed, the file stays but
    // nobody accepts on it.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const struct sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(socketPath()));
    // send to a path where nothing listens fails instead of blocking.
    EXPECT_FALSE(InstanceChannel::send(socketPath(), QStringLiteral("raise")));

    InstanceChannel channel;
    // bind fails on a path that already exists, so listen succeeding here means the leftover file
    // was cleared first.
    ASSERT_TRUE(channel.listen(socketPath()));
    QSignalSpy spy(&channel, &InstanceChannel::received);
    ASSERT_TRUE(InstanceChannel::send(socketPath(), QStringLiteral("raise")));
    EXPECT_TRUE(spy.wait(5000));
}

TEST_F(InstanceChannelTest, NobodyListening)
{
    EXPECT_FALSE(InstanceChannel::send(socketPath(), QStringLiteral("raise")));
    // This path is longer than sun_path can hold, so send must fail before it tries to connect.
    const QString tooLong = home.runtimeDir() + QLatin1Char('/') + QString(200, QLatin1Char('s'));
    EXPECT_FALSE(InstanceChannel::send(tooLong, QStringLiteral("raise")));
}

// Bytes that are no message are dropped with their connection; the channel goes on.
TEST_F(InstanceChannelTest, OverlongOrMalformedInputIsDropped)
{
    InstanceChannel channel;
    ASSERT_TRUE(channel.listen(socketPath()));
    QSignalSpy spy(&channel, &InstanceChannel::received);

    // This is kMaxMessage + 10 bytes with no NUL, longer than any body may be.
    const int overlong = rawSend(QByteArray(InstanceChannel::kMaxMessage + 10, 'a'));
    ASSERT_GE(overlong, 0);
    // This message is properly ended with a NUL, but its capitalised command makes parse refuse
    // it.
    const int malformed = rawSend(bytes("Raise\0", 6));
    ASSERT_GE(malformed, 0);
    // The receiver closes both: reading gives end of file.
    for (const int fd : {overlong, malformed}) {
        // qWaitFor keeps the event loop running so the listener can act. A recv result of 0 is end
        // of file and any error but EAGAIN also counts as closed, while EAGAIN means the
        // connection is still open.
        EXPECT_TRUE(QTest::qWaitFor([fd] {
            char c = 0;
            const ssize_t n = ::recv(fd, &c, 1, MSG_DONTWAIT);
            return n == 0 || (n < 0 && errno != EAGAIN);
        }));
        ::close(fd);
    }
    ASSERT_TRUE(InstanceChannel::send(socketPath(), QStringLiteral("raise")));
    ASSERT_TRUE(spy.wait(5000));
    // Exactly one signal arrives, from the valid send, so neither dropped input emitted received
    // and the listener kept working.
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("raise"));
}

} // namespace
