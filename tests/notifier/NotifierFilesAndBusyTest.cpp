// The notifier's own files are the owner's alone, and a database the manager keeps busy
// makes it wait without a word and then give up this run, never offer another file.

#include "FileMode.h"
#include "TestHome.h"
#include "Umask.h"
#include "common/database/TDM1.h"
#include "common/database/TemplateDatabase.h"
#include "common/dialogs/Dialogs.h"
#include "common/settings/PathHelpers.h"
#include "common/settings/TAppSettings.h"
#include "notifier/NotifierDatabase.h"
#include "notifier/ReminderPage.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>
#include <sys/stat.h>

namespace {

// Even with a umask of 0 the page must come out 0600 and its folder 0700, so write sets these
// modes itself. The Umask object is scoped to the lambda, so the old mask is back before the
// checks run.
TEST(NotifierFiles, ReminderPageIsTheOwnersAloneWhateverTheUmask)
{
    TestHome home;
    QString error;
    const bool written = [&error] {
        const Umask open(0);
        return ReminderPage::write(ReminderPage::filePath(), ReminderPage::lockedPage(), &error);
    }();
    ASSERT_TRUE(written) << error.toStdString();
    EXPECT_EQ(modeOf(ReminderPage::filePath()), mode_t(0600));
    EXPECT_EQ(modeOf(ReminderPage::folderPath()), mode_t(0700));
}

// The manager in the middle of a long write.
class ManagerWriting
{
public:
    // A second SQLite connection. BEGIN EXCLUSIVE holds the file locked until finish commits or
    // the destructor closes the connection.
    explicit ManagerWriting(const QString& path)
    {
        EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(m_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~ManagerWriting() { sqlite3_close_v2(m_db); }
    ManagerWriting(const ManagerWriting&) = delete;
    ManagerWriting& operator=(const ManagerWriting&) = delete;
    void finish() { sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr); }

private:
    sqlite3* m_db = nullptr;
};

class NotifierBusyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(DataFolder()));
        // The template database is written to the folder the settings point at, so LoadDB finds a
        // real file that is merely locked.
        path = DataFolder() + QStringLiteral("/Brivnote.Dat");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(TemplateDatabase().toByteArray());
        f.close();
        settings.DBFileName = path;
        dm.RecordQueryFirstRowOnly = true;
        // A short busy timeout keeps each locked attempt brief, so the retries below finish
        // quickly.
        dm.TotalADOConnection.BusyTimeoutMs = 50;
    }

    TestHome home;
    ScriptedDialogs dialogs;
    TAppSettings settings;
    QString path;
    // Declared after settings, which it takes at construction, so settings is built first.
    TDM1 dm{settings};
};

TEST_F(NotifierBusyTest, FileHeldThroughEveryRetryEndsTheOpenQuietly)
{
    ManagerWriting manager(path);
    int calls = 0;
    const auto quiet = NotifierDatabase::QuietRetriesWhileBusy(3);
    dm.OnDatabaseBusy = [&] {
        ++calls;
        return quiet();
    };
    EXPECT_FALSE(dm.LoadDB(settings.psw, QString()));
    // One busy report for the first attempt, then one for each of the three retries; the last one
    // gives up.
    EXPECT_EQ(calls, 4) << "three more tries, then it gives up";
    EXPECT_TRUE(dialogs.calls().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dm.GaveUpWhileBusy());
    // Giving up leaves the chosen file unchanged instead of pointing the settings at another one.
    EXPECT_EQ(settings.DBFileName, path);
}

TEST_F(NotifierBusyTest, WriteEndingDuringTheRetriesOpensTheFile)
{
    ManagerWriting manager(path);
    const auto quiet = NotifierDatabase::QuietRetriesWhileBusy(3);
    int calls = 0;
    dm.OnDatabaseBusy = [&] {
        // The lock is released during the second busy report, so the next attempt opens the file
        // and no further report comes.
        if (++calls == 2)
            manager.finish();
        return quiet();
    };
    ASSERT_TRUE(dm.LoadDB(settings.psw, QString()));
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(dialogs.calls().isEmpty());
    EXPECT_FALSE(dm.GaveUpWhileBusy());
}

} // namespace
