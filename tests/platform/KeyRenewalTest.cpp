// A master key file that is there but cannot be used is told apart from a missing one, and
// is replaced only when asked to.

#include "TestHome.h"
#include "platform/DataProtection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using DataProtection::KeyState;

// A failed ASSERT in a void helper only returns from the helper, so a failed open does not abort
// the calling test.
void overwriteKey(const QByteArray& bytes)
{
    QFile key(DataProtection::keyFilePath());
    ASSERT_TRUE(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
    key.write(bytes);
}

// Each row holds a label for the output, the setup that puts the key file into some condition, and
// the state keyState must then report.
struct Damage
{
    const char* label;
    std::function<void()> apply;
    KeyState state;
};

TEST(KeyRenewal, StateOfTheKeyFile)
{
    // 32 bytes of arbitrary content count as usable while 7, 0 and 64 bytes do not, so keyState
    // checks the key's form, not its match with earlier data. A folder in the key's place is
    // unusable.
    const Damage cases[] = {
        {"missing", [] {}, KeyState::Missing},
        {"usable", [] { ASSERT_TRUE(DataProtection::protect("x")); }, KeyState::Usable},
        {"another key",
         [] {
             ASSERT_TRUE(DataProtection::protect("x"));
             overwriteKey(QByteArray(32, 'k'));
         },
         KeyState::Usable},
        {"truncated",
         [] {
             ASSERT_TRUE(DataProtection::protect("x"));
             overwriteKey(QByteArray(7, 'k'));
         },
         KeyState::Unusable},
        {"empty",
         [] {
             ASSERT_TRUE(DataProtection::protect("x"));
             overwriteKey(QByteArray());
         },
         KeyState::Unusable},
        {"too long",
         [] {
             ASSERT_TRUE(DataProtection::protect("x"));
             overwriteKey(QByteArray(64, 'k'));
         },
         KeyState::Unusable},
        {"a folder", [] { ASSERT_TRUE(QDir().mkpath(DataProtection::keyFilePath())); }, KeyState::Unusable},
    };
    for (const Damage& c : cases) {
        // Each row gets a fresh TestHome, so every setup starts with no key file.
        TestHome home;
        c.apply();
        EXPECT_EQ(DataProtection::keyState(), c.state) << c.label;
    }
}

TEST(KeyRenewal, RenewingReplacesAnUnusableKeyWithAFreshPrivateOne)
{
    TestHome home;
    ASSERT_TRUE(DataProtection::protect("x"));
    overwriteKey("short");
    ASSERT_FALSE(DataProtection::protect("secret").has_value()) << "protect alone never replaces it";

    // renewKey must succeed where protect failed, leaving a 32-byte key that protect and unprotect
    // then round-trip.
    ASSERT_TRUE(DataProtection::renewKey());
    EXPECT_EQ(DataProtection::keyState(), KeyState::Usable);
    const QFileInfo key(DataProtection::keyFilePath());
    EXPECT_EQ(key.size(), 32);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(key.filePath()).constData(), &st), 0);
    // The mask 07777 also takes in the setuid, setgid and sticky bits, so the mode must be exactly
    // 0600.
    EXPECT_EQ(st.st_mode & 07777, mode_t(0600));
    const auto blob = DataProtection::protect("secret");
    ASSERT_TRUE(blob.has_value());
    EXPECT_EQ(DataProtection::unprotect(*blob), QByteArray("secret"));
    // No file matching *.tmp-* may remain beside the key after renewal.
    EXPECT_TRUE(QDir(key.absolutePath()).entryList({QStringLiteral("*.tmp-*")}, QDir::Files).isEmpty());
}

TEST(KeyRenewal, KeyFolderLeftOpenIsClosedWhenTheKeyIsMade)
{
    TestHome home;
    const QString folder = QFileInfo(DataProtection::keyFilePath()).absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    // The folder is opened to 0755 first, and making the key must tighten it to 0700.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    ASSERT_TRUE(DataProtection::protect("x"));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0700));
}

} // namespace
