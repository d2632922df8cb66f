/*
 * Runs the built brivano program on a pseudo-terminal to check how it asks for the password of an
 * encrypted database. runAtTerminal forks the program with forkpty and waits through readUntil for
 * the password prompt. It then types one line and reads until the program closes the terminal, and
 * collects the exit status. The parameterised test builds a small database, encrypts a copy, runs
 * the list command on it once per typed case, and checks the prompt, the expected output and that
 * the typed text never appears.
 */
#include "../database/DbTestSupport.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// brivano on a terminal of its own (a pseudo-terminal whose other end is this test): what
// it printed there, including any echo of what was typed, and its exit status.
struct TerminalRun
{
    QByteArray transcript;
    int exitCode = -1;
};

// Reads what the terminal shows until `until` appears (or the program ends); false when
// nothing more came within half a minute.
bool readUntil(int master, QByteArray& transcript, const QByteArray& until)
{
    // An empty `until` can never be found, so the loop only ends on a timeout or on the program
    // closing the terminal.
    while (until.isEmpty() || !transcript.contains(until)) {
        pollfd p{master, POLLIN, 0};
        // Waits at most 30000 ms for output; a timeout or a poll error ends the read with false.
        if (::poll(&p, 1, 30000) <= 0)
            return false;
        char buffer[512];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            return until.isEmpty(); // the program closed the terminal
        transcript.append(buffer, n);
    }
    return true;
}

// The returned run keeps exitCode -1 and an empty transcript when forkpty fails.
TerminalRun runAtTerminal(const QStringList& arguments, const QByteArray& typed)
{
    QList<QByteArray> args = {QByteArray(BRIVANO_BIN_DIR "/brivano")};
    for (const QString& a : arguments)
        args += a.toUtf8();
    // The argv pointers point into the buffers of `args`, which must stay alive and unchanged
    // until execv; the list ends in nullptr as execv requires.
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    TerminalRun run;
    int master = -1;
    // In the child, forkpty makes the slave side of the new terminal its standard input and
    // output, so brivano sees a real terminal and not a pipe.
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0)
        return run;
    // The child replaces itself with brivano; if execv fails it exits with 127, which no test case
    // expects.
    if (pid == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // The line is typed only after the prompt is seen, so the program reads it as its answer to
    // that prompt.
    if (readUntil(master, run.transcript, QStringLiteral("请输入数据库密码：").toUtf8())) {
        const QByteArray line = typed + '\n';
        // If the write is short or fails, the final read is skipped and the transcript holds only
        // what came before the prompt.
        if (::write(master, line.constData(), size_t(line.size())) == line.size())
            readUntil(master, run.transcript, QByteArray());
    }
    ::close(master);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal is reported as -1, the same value as a failed fork.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// One row of the parameterised test: `title` names the instance, `typed` is sent followed by a
// newline, and `exitCode` is the status brivano must end with.
struct TypedCase
{
    const char* title;
    const char* typed;
    int exitCode;
    const char* shown; // what the terminal must show after the prompt
};

class PasswordAtTerminal : public ::testing::TestWithParam<TypedCase>
{
};

TEST_P(PasswordAtTerminal, IsAskedWithoutEchoWhenTheStoredOneIsRefused)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.dat"));
    const QString secret = dir.filePath(QStringLiteral("secret.dat"));
    DbTestSupport::writeTemplate(plain);
    DbTestSupport::exec(plain, {QStringLiteral("INSERT INTO BirthDay(FName,BYear,BMonth,BDay,FGregorian) "
                                               "VALUES('密友',1990,3,12,1)")});
    // The copy is encrypted with exactly the text the "right" case types, so only that case can
    // open it.
    DbTestSupport::encryptCopy(plain, secret, QStringLiteral("终端密码"));

    const QByteArray typed = QByteArray(GetParam().typed);
    const TerminalRun run =
        runAtTerminal({QStringLiteral("list"), QStringLiteral("--database"), secret}, typed);
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.transcript.toStdString();
    const QString shown = QString::fromUtf8(run.transcript);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("请输入数据库密码："))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QString::fromUtf8(GetParam().shown))) << shown.toStdString();
    // Searches the raw UTF-8 bytes, so the typed text showing anywhere in the transcript fails the
    // test.
    EXPECT_FALSE(run.transcript.contains(typed)) << "the password was echoed: " << shown.toStdString();
}

// The right password lists the row inserted above, as the name, a tab and the ISO date, and exits
// 0; the wrong one exits 4 with an error message.
INSTANTIATE_TEST_SUITE_P(Typed, PasswordAtTerminal,
                         ::testing::Values(TypedCase{"right", "终端密码", 0, "密友\t1990-03-12"},
                                           TypedCase{"wrong", "不对的密码", 4, "数据库密码错误："}),
                         [](const ::testing::TestParamInfo<TypedCase>& testParam) {
                             // The title becomes the instance's test name suffix, so it must be a
                             // valid gtest name of letters, digits or underscores.
                             return std::string(testParam.param.title);
                         });

} // namespace
