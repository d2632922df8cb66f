/*
 * Tests the per-user protection of secrets. Protecting a secret makes a 32-byte key file on first
 * use, readable and writable only by its owner. A protected blob opens only unchanged, whole and
 * with the same key. Unprotecting never creates a key, and a damaged key is never overwritten.
 */
#include "platform/DataProtection.h"

#include "TestHome.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(DataProtection, RoundTripWithAKeyMadeOnFirstUse)
{
    TestHome home;
    // A new test home has no key until the first protect call.
    EXPECT_FALSE(QFile::exists(DataProtection::keyFilePath()));
    const QByteArray secret = QStringLiteral("密码abc").toUtf8();
    const auto blob = DataProtection::protect(secret);
    ASSERT_TRUE(blob.has_value());
    EXPECT_FALSE(blob->contains(secret));

    const QFileInfo key(DataProtection::keyFilePath());
    EXPECT_EQ(key.absoluteFilePath(), home.dataHome() + QStringLiteral("/brivano/master.key"));
    EXPECT_EQ(key.size(), 32);
    // Masking out the user and owner read and write bits must leave nothing, so there are no
    // group, other or execute bits.
    EXPECT_EQ(key.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadOwner |
                                    QFileDevice::WriteOwner),
              0);

    EXPECT_EQ(DataProtection::unprotect(*blob), secret);
    // Two protections of the same text differ (fresh nonce) and both open.
    const auto again = DataProtection::protect(secret);
    // The same secret gives a different blob each time, and both blobs open.
    EXPECT_NE(*again, *blob);
    EXPECT_EQ(DataProtection::unprotect(*again), secret);
    // An empty secret round-trips to an empty array.
    EXPECT_EQ(DataProtection::unprotect(*DataProtection::protect(QByteArray())), QByteArray());
}

TEST(DataProtection, ChangedOrShortDataDoesNotOpen)
{
    TestHome home;
    const auto blob = DataProtection::protect("password");
    ASSERT_TRUE(blob.has_value());
    for (qsizetype i = 0; i < blob->size(); ++i) {
        QByteArray changed = *blob;
        // Flipping the lowest bit of any single byte must make the blob fail to open.
        changed[i] = char(changed[i] ^ 0x01);
        EXPECT_FALSE(DataProtection::unprotect(changed).has_value()) << "byte " << i;
    }
    EXPECT_FALSE(DataProtection::unprotect(blob->left(blob->size() - 1)).has_value());
    EXPECT_FALSE(DataProtection::unprotect(QByteArray()).has_value());
    // A blob lacking one byte, an empty one and 64 arbitrary bytes are all refused.
    EXPECT_FALSE(DataProtection::unprotect(QByteArray(64, 'x')).has_value());
}

TEST(DataProtection, AnotherUsersKeyDoesNotOpen)
{
    std::optional<QByteArray> blob;
    {
        TestHome first;
        blob = DataProtection::protect("password");
        ASSERT_TRUE(blob.has_value());
    }
    // The second home has its own key location with no key in it, so the first home's blob cannot
    // open there.
    TestHome second;
    EXPECT_FALSE(DataProtection::unprotect(*blob).has_value());
    EXPECT_FALSE(QFile::exists(DataProtection::keyFilePath())) << "reading never makes a key";
}

TEST(DataProtection, DamagedKeyFileIsNeverReplaced)
{
    TestHome home;
    const auto blob = DataProtection::protect("password");
    ASSERT_TRUE(blob.has_value());
    QFile key(DataProtection::keyFilePath());
    // A 5-byte key file stands for a damaged key.
    ASSERT_TRUE(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
    key.write("short");
    key.close();
    // With the key damaged, new protection fails, and the file keeps its 5 bytes rather than being
    // replaced.
    EXPECT_FALSE(DataProtection::protect("other").has_value());
    EXPECT_FALSE(DataProtection::unprotect(*blob).has_value());
    EXPECT_EQ(QFileInfo(key).size(), 5) << "a fresh key would orphan everything protected with the old one";
}
