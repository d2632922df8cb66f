// The other program holding a write transaction makes the file busy, not broken: opening
// waits for it from the first statement, and a file still held afterwards is never
// reported as an open error or a wrong password.

#include "DbTestSupport.h"
#include "TestHome.h"
#include "common/database/EDatabaseError.h"
#include "common/database/TADOConnection.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/settings/PathHelpers.h"
#include "common/settings/TAppSettings.h"

#include <QDir>
#include <QFile>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sqlcipher/sqlite3.h>
#include <thread>

namespace {

using Kind = Dialogs::Kind;

// A second connection in the middle of a long write: BEGIN EXCLUSIVE keeps every other
// connection from reading until it ends.
class WriteHolder
{
public:
    // Opens its own sqlite3 handle on the file. Read-write only, so a missing file is not created.
    // It keys the handle only when a password is given and starts the transaction at once.
    // Failures are recorded with EXPECT without ending the test.
    WriteHolder(const QString& path, const QString& key)
    {
        const QByteArray file = QFile::encodeName(path);
        EXPECT_EQ(sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        if (!key.isEmpty()) {
            const QByteArray k = key.toUtf8();
            // The key is set before the first statement, so BEGIN EXCLUSIVE already reads the
            // encrypted file with it. The plain case never calls sqlite3_key.
            sqlite3_key(m_db, k.constData(), int(k.size()));
        }
        // EXCLUSIVE takes its lock when BEGIN runs, not at the first write. The file is therefore
        // held as soon as the constructor returns, before the code under test starts.
        EXPECT_EQ(sqlite3_exec(m_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(m_db);
    }
    // Commits any open transaction before closing, so the file is let go even if the test never
    // called release.
    ~WriteHolder()
    {
        release();
        sqlite3_close_v2(m_db);
    }
    WriteHolder(const WriteHolder&) = delete;
    WriteHolder& operator=(const WriteHolder&) = delete;

    // sqlite3_get_autocommit returns 0 only inside an open transaction. Release can be reached
    // from LaterRelease, an OnDatabaseBusy handler and the destructor; only the first of these
    // issues a COMMIT, and the rest do nothing.
    void release()
    {
        if (sqlite3_get_autocommit(m_db) == 0)
            sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    sqlite3* m_db = nullptr;
};

// Ends the holder's transaction a little later, from another thread, as the other program
// would when its write is done.
class LaterRelease
{
public:
    // The thread keeps a reference to the holder, so the holder must be declared first and
    // destroyed last. The tests pair the 300 ms delay with a 20000 ms busy timeout, so the wait
    // ends well inside the timeout.
    explicit LaterRelease(WriteHolder& holder)
        : m_thread([&holder] {
              std::this_thread::sleep_for(std::chrono::milliseconds(300));
              holder.release();
          })
    {
    }
    // Joining here makes sure the release has run before the holder's destructor. A std::thread
    // still joinable when destroyed would call std::terminate.
    ~LaterRelease() { m_thread.join(); }
    LaterRelease(const LaterRelease&) = delete;
    LaterRelease& operator=(const LaterRelease&) = delete;

private:
    std::thread m_thread;
};

struct FileCase
{
    const char* label;
    const char* key; // empty: a plain file
};

// Lets googletest print a parameter as its label in failure messages instead of the struct's raw
// bytes.
void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.label;
}

// Each test runs once on a plain file and once on an encrypted one. SetUp leaves a file with
// exactly one BirthDay row, and settings pointing at it with its key.
class BusyDatabaseTest : public ::testing::TestWithParam<FileCase>
{
protected:
    void SetUp() override
    {
        QDir().mkpath(DataFolder());
        path = DataFolder() + QStringLiteral("/Brivnote.Dat");
        key = QString::fromUtf8(GetParam().key);
        // An empty key means a plain file written in place. Otherwise the template is written in
        // the test home and copied encrypted to the data path, so path always holds the file in
        // the form under test.
        if (key.isEmpty()) {
            DbTestSupport::writeTemplate(path);
        } else {
            const QString plain = home.path() + QStringLiteral("/plain.dat");
            DbTestSupport::writeTemplate(plain);
            DbTestSupport::encryptCopy(plain, path, key);
        }
        // This single row is what the count checks after opening expect: a count of 1 shows the
        // open read the real data.
        DbTestSupport::exec(path,
                            {QStringLiteral("INSERT INTO BirthDay(FName,BYear,BMonth,BDay,FGregorian) "
                                            "VALUES('甲',1990,1,2,-1)")},
                            key);
        // TDM1 takes the file name and password from these settings, so the LoadDB tests open the
        // same file the holder locks.
        settings.DBFileName = path;
        settings.psw = key;
    }

    TestHome home;
    ScriptedDialogs dialogs;
    TAppSettings settings;
    QString path;
    QString key;
};

TEST_P(BusyDatabaseTest, OpeningWaitsForAWriteThatEndsWithinTheTimeOut)
{
    WriteHolder holder(path, key);
    LaterRelease later(holder);
    TADOConnection connection;
    // The timeout is far above the 300 ms release delay, so Open is expected to wait and succeed
    // rather than fail at its first statement.
    connection.BusyTimeoutMs = 20000;
    ASSERT_NO_THROW(connection.Open(path, key));
    EXPECT_EQ(connection.ScalarQuery(QStringLiteral("SELECT count(*) FROM BirthDay")).toInt(), 1);
}

TEST_P(BusyDatabaseTest, FileStillHeldAfterTheTimeOutIsBusyNotAKeyOrOpenError)
{
    WriteHolder holder(path, key);
    TADOConnection connection;
    // Nothing releases the holder, so the 100 ms timeout runs out and Open must throw.
    connection.BusyTimeoutMs = 100;
    try {
        connection.Open(path, key);
        FAIL() << "opened a file held by another connection";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.IsBusy()) << e.Message().toStdString();
        EXPECT_FALSE(e.IsPasswordError());
        // The low 8 bits of an extended SQLite result code are its primary code, so this passes
        // for SQLITE_BUSY or any of its extended forms.
        EXPECT_EQ(e.ErrorCode() & 0xff, SQLITE_BUSY);
    }
    // A failed open must not leave the connection marked as connected.
    EXPECT_FALSE(connection.Connected());
}

TEST_P(BusyDatabaseTest, LoadDBWaitsSilentlyForAWriteThatEnds)
{
    WriteHolder holder(path, key);
    LaterRelease later(holder);
    TDM1 dm(settings);
    dm.TotalADOConnection.BusyTimeoutMs = 20000;
    ASSERT_TRUE(dm.LoadDB(settings.psw, QString()));
    // A write that ends inside the timeout is waited for without any dialog.
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dm.RecordQuery.RecordCount(), 1);
    EXPECT_FALSE(dm.GaveUpWhileBusy());
}

TEST_P(BusyDatabaseTest, ManagerIsToldTheFileIsInUseAndCancelEndsTheOpen)
{
    WriteHolder holder(path, key);
    TDM1 dm(settings);
    dm.TotalADOConnection.BusyTimeoutMs = 100;
    dialogs.answer(Dialogs::Answer::Yes); // retry once, then close the box
    // The holder is never released, so each try times out again. After the scripted Yes, the
    // second question ends the open and LoadDB returns false.
    EXPECT_FALSE(dm.LoadDB(settings.psw, QString()));
    // Both boxes are the same in-use question; neither is an open error nor a password prompt.
    ASSERT_EQ(dialogs.calls().size(), 2) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    for (const auto& call : dialogs.calls()) {
        EXPECT_EQ(call.kind, Kind::Question);
        EXPECT_EQ(call.text, QStringLiteral("数据文件正被其他程序使用，请稍后重试。"));
    }
    EXPECT_TRUE(dm.GaveUpWhileBusy());
    EXPECT_FALSE(dm.TotalADOConnection.Connected());
    EXPECT_EQ(settings.DBFileName, path); // never pointed at another file
    EXPECT_EQ(settings.psw, key);
}

TEST_P(BusyDatabaseTest, RetryAfterTheWriteEndedOpensTheFile)
{
    WriteHolder holder(path, key);
    TDM1 dm(settings);
    dm.TotalADOConnection.BusyTimeoutMs = 100;
    int asked = 0;
    // A handler on OnDatabaseBusy is called in place of the question. It ends the other write and
    // returns true to ask for another try, so that try finds the file free.
    dm.OnDatabaseBusy = [&] {
        ++asked;
        holder.release();
        return true;
    };
    ASSERT_TRUE(dm.LoadDB(settings.psw, QString()));
    // One call means the first try after the release opened the file.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dm.RecordQuery.RecordCount(), 1);
    EXPECT_FALSE(dm.GaveUpWhileBusy());
}

// The file can also become busy between the checks and the opening itself, here while the
// user types the password that the stored one failed.
class TypingWhileTheOtherProgramWrites : public ScriptedDialogs
{
public:
    std::function<void()> whileTyping;
    // Runs the hook before the scripted answer is taken, so the other write starts while the
    // prompt is open.
    bool password(const QString& label, QString* typed, QObject* owner) override
    {
        if (whileTyping)
            whileTyping();
        return ScriptedDialogs::password(label, typed, owner);
    }
};

TEST(BusyDatabase, BusyAfterThePasswordPromptIsAskedAboutNotReportedAsAnOpenError)
{
    TestHome home;
    QDir().mkpath(DataFolder());
    const QString path = DataFolder() + QStringLiteral("/Brivnote.Dat");
    const QString plain = home.path() + QStringLiteral("/plain.dat");
    DbTestSupport::writeTemplate(plain);
    DbTestSupport::encryptCopy(plain, path, QStringLiteral("k"));
    TAppSettings settings;
    settings.DBFileName = path;

    TypingWhileTheOtherProgramWrites dialogs;
    std::unique_ptr<WriteHolder> holder;
    dialogs.typePassword(QString()); // the check's prompt: cancelled
    dialogs.typePassword(QStringLiteral("k"));
    dialogs.whileTyping = [&] {
        // The !holder check makes the holder only once. The size check ties it to the prompt
        // answered with k, which follows the cancelled check prompt.
        if (!holder && dialogs.calls().size() == 1)
            holder = std::make_unique<WriteHolder>(path, QStringLiteral("k"));
    };
    TDM1 dm(settings);
    dm.TotalADOConnection.BusyTimeoutMs = 100;
    int busy = 0;
    // The busy handler ends the write begun during typing and asks for another try. The file is
    // busy only after holder was made, so holder is set here.
    dm.OnDatabaseBusy = [&] {
        ++busy;
        holder->release();
        return true;
    };
    // The stored password passed in is wrong, so the file's key comes only from the second prompt.
    ASSERT_TRUE(dm.LoadDB(QStringLiteral("wrong"), QString()));
    EXPECT_EQ(busy, 1);
    // Only the two prompts appear: the busy moment went to the handler and produced no open-error
    // box.
    EXPECT_EQ(dialogs.texts(), QStringList({QStringLiteral("请输入密码："), QStringLiteral("请输入密码：")}));
    EXPECT_EQ(settings.psw, QStringLiteral("k"));
}

// The name generator makes each label the test-name suffix. The encrypted key mixes non-ASCII text
// and a space, so it is not plain ASCII.
INSTANTIATE_TEST_SUITE_P(Files, BusyDatabaseTest,
                         ::testing::Values(FileCase{"Plain", ""}, FileCase{"Encrypted", "店里 pw"}),
                         [](const ::testing::TestParamInfo<FileCase>& testCase) {
                             return testCase.param.label;
                         });

} // namespace
