#include "platform/Gbk.h"

#include <gtest/gtest.h>

TEST(Gbk, RoundTripsChineseAndAscii)
{
    const QString text = QStringLiteral("张三 abc 润五月,生日");
    int replaced = -1;
    const QByteArray bytes = Gbk::encode(text, &replaced);
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(bytes.left(2), QByteArray("\xD5\xC5")); // 张 in GBK
    EXPECT_EQ(Gbk::decode(bytes, &replaced), text);
    EXPECT_EQ(replaced, 0);
}

TEST(Gbk, ReplacesWhatGbkCannotHoldAndCountsIt)
{
    int replaced = 0;
    // An emoji and a Korean syllable have no GBK form.
    EXPECT_EQ(Gbk::encode(QStringLiteral("a\U0001F600b\uD55C"), &replaced), QByteArray("a?b?"));
    EXPECT_EQ(replaced, 2);
}

TEST(Gbk, DecodesBrokenBytesWithReplacementCharacters)
{
    int replaced = 0;
    // A lone lead byte at the end, and a byte GBK does not use.
    const QString s = Gbk::decode(QByteArray("ab\xFF"
                                             "c\xD5"),
                                  &replaced);
    EXPECT_EQ(replaced, 2);
    EXPECT_EQ(s, QStringLiteral("ab\uFFFDc\uFFFD"));
    EXPECT_TRUE(Gbk::decode(QByteArray()).isEmpty());
}
