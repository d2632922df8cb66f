/*
 * Checks that ScriptedDialogs becomes the active Dialogs::instance(), records each text in order,
 * and answers from queues. Once a queue is empty, questions answer No and password and file
 * requests come back empty. It also checks that QtDialogs turns pipe-separated filters into Qt
 * filter strings.
 */
#include "common/dialogs/Dialogs.h"

#include "common/dialogs/QtDialogs.h"

#include <gtest/gtest.h>

TEST(ScriptedDialogs, RecordsTextsAndAnswersFromQueues)
{
    ScriptedDialogs d;
    d.answer(Dialogs::Answer::Yes);
    d.typePassword(QStringLiteral("密码"));
    d.typePassword(QString());
    InfoMessage(QStringLiteral("导出成功"));
    EXPECT_EQ(Dialogs::instance().ask(QStringLiteral("确定?"), Dialogs::Buttons::YesNo),
              Dialogs::Answer::Yes);
    // The answer queue is empty here, so the question gets No.
    EXPECT_EQ(Dialogs::instance().ask(QStringLiteral("再次?"), Dialogs::Buttons::YesNoCancel),
              Dialogs::Answer::No);
    QString typed;
    EXPECT_TRUE(Dialogs::instance().password(QStringLiteral("请输入密码："), &typed));
    EXPECT_EQ(typed, QStringLiteral("密码"));
    // The second queued password is empty, which counts as not entered.
    EXPECT_FALSE(Dialogs::instance().password(QStringLiteral("请输入密码："), &typed));
    EXPECT_EQ(d.texts(),
              (QStringList{QStringLiteral("导出成功"), QStringLiteral("确定?"), QStringLiteral("再次?"),
                           QStringLiteral("请输入密码："), QStringLiteral("请输入密码：")}));
    EXPECT_EQ(d.calls().first().kind, Dialogs::Kind::Information);
}

TEST(ScriptedDialogs, FileDialogsReportTheChosenFilter)
{
    ScriptedDialogs d;
    d.chooseFile(QStringLiteral("/tmp/a.csv"), 2);
    Dialogs::FileRequest r;
    r.filter = QStringLiteral("Brivano数据文件|*.ntd|CSV(逗号分隔)(*.csv)|*.csv");
    EXPECT_EQ(Dialogs::instance().saveFile(r), QStringLiteral("/tmp/a.csv"));
    // The chosen filter index is written back into the request.
    EXPECT_EQ(r.filterIndex, 2);
    EXPECT_TRUE(Dialogs::instance().openFile(r).isEmpty());
}

TEST(QtDialogs, TurnsPipeFiltersIntoQtFilters)
{
    // Each "name|patterns" pair becomes "name (patterns)", with ';' between patterns turned into
    // spaces.
    EXPECT_EQ(QtDialogs::qtFilters(QStringLiteral("纪录文件|*.ntd;*.csv|所有文件(*.*)|*.*")),
              (QStringList{QStringLiteral("纪录文件 (*.ntd *.csv)"), QStringLiteral("所有文件(*.*) (*.*)")}));
}
