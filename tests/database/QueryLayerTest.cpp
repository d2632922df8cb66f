/*
 * Tests the TADOConnection and TADOQuery data layer and the JetDialect helpers against small
 * SQLite files. The JetDialect tests cover spotting TRUE and FALSE as SQL words, the -1/0
 * literals, and a true condition that matches both -1 and 1. The query tests cover typed field
 * reading, named and positional parameters, client-side sorting with bookmarks, editing,
 * inserting, cancelling and deleting with their events, and error reporting. The connection tests
 * cover encrypted files and files that fail to open. QueryLayerTest writes a three-row file and
 * opens one connection and query on it; results are checked against what DbTestSupport::scalar
 * reads straight from the file.
 */
#include "DbTestSupport.h"
#include "TestHome.h"
#include "common/database/EDatabaseError.h"
#include "common/database/JetDialect.h"
#include "common/database/TADOConnection.h"
#include "common/database/TADOQuery.h"
#include "common/database/TDataSource.h"

#include <QFile>
#include <gtest/gtest.h>
#include <utility>

namespace {

struct JetCase
{
    // The statement text, and whether usesJetForms must flag it.
    const char* sql;
    bool jet;
};

class JetFormsTest : public ::testing::TestWithParam<JetCase>
{
};

TEST_P(JetFormsTest, FindsBooleanWordsOutsideQuotes)
{
    EXPECT_EQ(JetDialect::usesJetForms(QString::fromUtf8(GetParam().sql)), GetParam().jet) << GetParam().sql;
}

INSTANTIATE_TEST_SUITE_P(
    Statements, JetFormsTest,
    ::testing::Values(JetCase{"DELETE FROM BirthDay WHERE multiselcheck=TRUE", true},
                      JetCase{"select * from t where a = false", true},
                      JetCase{"Update BirthDay set a=1, multiselcheck=FALSE where IID=3", true},
                      JetCase{"insert into t values(TRUE,FALSE)", true},
                      JetCase{"DELETE FROM BirthDay WHERE (\"multiselcheck\"<>0)", false},
                      JetCase{"select 'TRUE', \"FALSE\", [true] from t where TRUEX=1", false},
                      JetCase{"select 'it''s TRUE' from t", false}));

TEST(JetBooleanSql, LiteralsAndConditionAreTheStoredForms)
{
    EXPECT_EQ(JetDialect::literal(true), QStringLiteral("-1"));
    EXPECT_EQ(JetDialect::literal(false), QStringLiteral("0"));
    // The column is double-quoted and compared with <>0, so rows holding -1 and rows holding 1
    // both match.
    EXPECT_EQ(JetDialect::isTrueCondition(u"FGregorian"), QStringLiteral("(\"FGregorian\"<>0)"));
}

class QueryLayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = home.path() + QStringLiteral("/people.dat");
        DbTestSupport::writeTemplate(path);
        // Booleans as Jet wrote them (-1) and as other tools may (1).
        DbTestSupport::exec(
            path, {QStringLiteral("INSERT INTO BirthDay(FName,BYear,BMonth,BDay,FGregorian,FCaption,"
                                  "accountvalue) VALUES('张三',1990,3,10,-1,'note a',5)"),
                   QStringLiteral("INSERT INTO BirthDay(FName,BYear,BMonth,BDay,FGregorian,FCaption) "
                                  "VALUES('Bob',1985,-4,12,0,'')"),
                   QStringLiteral("INSERT INTO BirthDay(FName,BYear,BMonth,BDay,FGregorian) "
                                  "VALUES('Anna',2000,12,31,1)")});
        // A plain file is opened with an empty password.
        connection.Open(path, QString());
        query.Connection = &connection;
        query.SetTableName(QStringLiteral("BirthDay"));
    }

    // Members are built in this order and destroyed in reverse, so the query goes before its
    // connection and the connection before the home that holds the file.
    TestHome home;
    QString path;
    TADOConnection connection;
    TADOQuery query;
};

TEST_F(QueryLayerTest, ReadsRowsWithTypedFieldsAndJetBooleans)
{
    query.SQL = QStringLiteral("select * from BirthDay");
    query.Open();
    ASSERT_EQ(query.RecordCount(), 3);
    QStringList names;
    QList<bool> gregorian;
    for (query.First(); !query.Eof(); query.Next()) {
        // Field lookup ignores case: "fname" finds FName. The three stored booleans -1, 0 and 1
        // read as true, false, true.
        names << query.FieldByName(QStringLiteral("fname")).AsString();
        gregorian << query.FieldByName(QStringLiteral("FGregorian")).AsBoolean();
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("张三"), QStringLiteral("Bob"), QStringLiteral("Anna")}));
    EXPECT_EQ(gregorian, (QList<bool>{true, false, true}));
    query.First();
    EXPECT_EQ(query.FieldByName(QStringLiteral("BYear")).AsString(), QStringLiteral("1990"));
    EXPECT_EQ(query.FieldByName(QStringLiteral("accountvalue")).AsInteger(), 5);
    query.Next();
    EXPECT_EQ(query.FieldByName(QStringLiteral("BMonth")).AsInteger(), -4);
    // A NULL field reports IsNull and reads as an empty string; an unknown field name throws
    // instead of returning a blank field.
    EXPECT_TRUE(query.FieldByName(QStringLiteral("accountvalue")).IsNull());
    EXPECT_EQ(query.FieldByName(QStringLiteral("accountvalue")).AsString(), QString());
    EXPECT_THROW(query.FieldByName(QStringLiteral("nosuch")), EDatabaseError);
}

TEST_F(QueryLayerTest, BooleanComparisonsSelectBothStoredForms)
{
    query.SQL = QStringLiteral("select FName from BirthDay where ") +
                JetDialect::isTrueCondition(u"FGregorian") + QStringLiteral(" order by FName");
    query.Open();
    // Only 张三 (-1) and Anna (1) match; Anna sorts before the CJK name in the default order.
    ASSERT_EQ(query.RecordCount(), 2);
    EXPECT_EQ(query.FieldByName(QStringLiteral("FName")).AsString(), QStringLiteral("Anna"));
    // Writing through literal(true) stores -1, the form Jet wrote, rather than 1.
    connection.Execute(QStringLiteral("Update BirthDay set FGregorian=") + JetDialect::literal(true) +
                       QStringLiteral(" where FName='Bob'"));
    EXPECT_EQ(
        DbTestSupport::scalar(path, QStringLiteral("select FGregorian from BirthDay where FName='Bob'")),
        QStringLiteral("-1"));
}

TEST_F(QueryLayerTest, BindsNamedAndPositionalParameters)
{
    query.SQL = QStringLiteral("select FName from BirthDay where BYear>? and FName<>:skip");
    query.AddParam(1980);
    query.SetParam(QStringLiteral("skip"), QStringLiteral("Anna"));
    query.Open();
    // All three rows have BYear above 1980; binding :skip to Anna leaves two.
    EXPECT_EQ(query.RecordCount(), 2);
    // A parameter name that the statement does not contain makes the next Open throw.
    query.SetParam(QStringLiteral("missing"), 1);
    EXPECT_THROW(query.Open(), EDatabaseError);
}

TEST_F(QueryLayerTest, SortsClientSideAndKeepsTheCurrentRowAndBookmarks)
{
    query.SQL = QStringLiteral("select * from BirthDay");
    query.Open();
    query.Locate(QStringLiteral("FName"), QStringLiteral("Bob"));
    const auto bob = query.GetBookmark();
    // Sorting by BYear DESC gives Anna 2000, 张三 1990, Bob 1985, so the current row stays on Bob,
    // which is now row 3.
    query.SetSort(QStringLiteral("BYear DESC"));
    EXPECT_EQ(query.FieldByName(QStringLiteral("FName")).AsString(), QStringLiteral("Bob"));
    EXPECT_EQ(query.RecNo(), 3);
    query.First();
    EXPECT_EQ(query.FieldByName(QStringLiteral("FName")).AsString(), QStringLiteral("Anna"));
    // By FName ASC the order is Anna, Bob, 张三; Bob's bookmark still finds him after two re-sorts.
    query.SetSort(QStringLiteral("FName ASC"));
    query.First();
    EXPECT_EQ(query.FieldByName(QStringLiteral("FName")).AsString(), QStringLiteral("Anna"));
    query.GotoBookmark(bob);
    EXPECT_EQ(query.FieldByName(QStringLiteral("FName")).AsString(), QStringLiteral("Bob"));
    // An empty sort goes back to the file's order, where 张三 is first.
    query.SetSort(QString());
    query.First();
    EXPECT_EQ(query.FieldByName(QStringLiteral("FName")).AsString(), QStringLiteral("张三"));
    EXPECT_THROW(query.SetSort(QStringLiteral("Nope DESC")), EDatabaseError);
}

TEST_F(QueryLayerTest, PostWritesExactlyTheEditedRow)
{
    // A second Bob is inserted so the test can show that only the row being edited changes.
    DbTestSupport::exec(path, {QStringLiteral("INSERT INTO BirthDay(FName,BYear,BMonth,BDay,FGregorian) "
                                              "VALUES('Bob',1970,1,1,-1)")});
    query.SQL = QStringLiteral("select * from BirthDay where FName='Bob' order by IID");
    query.Open();
    ASSERT_EQ(query.RecordCount(), 2);
    query.Next();
    query.Edit();
    // The caption mixes a quote, %, a backslash and a CJK character, so it is stored as written
    // only if the value is bound rather than pasted into the SQL.
    query.FieldByName(QStringLiteral("FCaption")).SetAsString(QStringLiteral("it's 100% \\ 好"));
    query.FieldByName(QStringLiteral("FGregorian")).SetAsBoolean(false);
    EXPECT_EQ(query.FieldByName(QStringLiteral("FCaption")).AsString(), QStringLiteral("it's 100% \\ 好"));
    query.Post();
    EXPECT_EQ(query.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(query.FieldByName(QStringLiteral("FCaption")).AsString(), QStringLiteral("it's 100% \\ 好"));
    EXPECT_EQ(DbTestSupport::scalar(
                  path, QStringLiteral("select count(*) from BirthDay where FCaption like 'it''s%'")),
              QStringLiteral("1"));
    // Only the 1970 Bob is changed: its FGregorian is now 0, and the 1985 Bob still has an empty
    // caption.
    EXPECT_EQ(DbTestSupport::scalar(path, QStringLiteral("select FGregorian from BirthDay where BYear=1970")),
              QStringLiteral("0"));
    EXPECT_EQ(DbTestSupport::scalar(path, QStringLiteral("select FCaption from BirthDay where BYear=1985")),
              QString());
}

TEST_F(QueryLayerTest, InsertGetsTheNewIidAndColumnDefaults)
{
    query.SQL = QStringLiteral("select * from BirthDay");
    query.Open();
    // Append opens a new row in insert state; only FName is set before Post.
    query.Append();
    EXPECT_EQ(query.State(), TDataSetState::dsInsert);
    query.FieldByName(QStringLiteral("FName")).SetAsString(QStringLiteral("新人"));
    query.Post();
    EXPECT_EQ(query.RecordCount(), 4);
    // The new row is the fourth and current one; its IID matches the one the file assigned.
    EXPECT_EQ(query.RecNo(), 4);
    const QString iid = query.FieldByName(QStringLiteral("IID")).AsString();
    EXPECT_EQ(iid,
              DbTestSupport::scalar(path, QStringLiteral("select IID from BirthDay where FName='新人'")));
    // multiselcheck was never set, yet it reads 0, the column's default, with AsBoolean false.
    EXPECT_EQ(query.FieldByName(QStringLiteral("multiselcheck")).AsString(), QStringLiteral("0"));
    EXPECT_FALSE(query.FieldByName(QStringLiteral("multiselcheck")).AsBoolean());
}

TEST_F(QueryLayerTest, CancelAndDeleteRaiseTheirEventsAndKeepTheFileRight)
{
    QStringList events;
    TDataSource source(&query);
    // Each state change records the dataset state as a number; after Open it is 1 (browse), during
    // Edit it is 2.
    source.OnStateChange = [&](TDataSource& s) {
        events << QStringLiteral("state:%1").arg(static_cast<int>(s.DataSet()->State()));
    };
    query.AfterScroll = [&](TADOQuery& q) { events << QStringLiteral("scroll:%1").arg(q.RecNo()); };
    // The handler sees the edited value "changed" before Cancel restores 张三; returning true lets
    // the cancel go ahead.
    query.BeforeCancel = [&](TADOQuery& q) {
        events << QStringLiteral("cancel:") + q.FieldByName(QStringLiteral("FName")).AsString();
        return true;
    };
    query.SQL = QStringLiteral("select * from BirthDay");
    query.Open();
    query.Edit();
    query.FieldByName(QStringLiteral("FName")).SetAsString(QStringLiteral("changed"));
    query.Cancel();
    EXPECT_EQ(query.FieldByName(QStringLiteral("FName")).AsString(), QStringLiteral("张三"));
    query.Next();
    query.Delete();
    EXPECT_EQ(query.RecordCount(), 2);
    EXPECT_EQ(query.FieldByName(QStringLiteral("FName")).AsString(), QStringLiteral("Anna"));
    EXPECT_EQ(DbTestSupport::scalar(path, QStringLiteral("select count(*) from BirthDay where FName='Bob'")),
              QStringLiteral("0"));
    // Open gives state:1 and scroll:1. Edit gives state:2. Cancel gives cancel:changed and
    // state:1. Next gives scroll:2. Deleting Bob at row 2 moves Anna into row 2, giving a second
    // scroll:2.
    EXPECT_EQ(events,
              (QStringList{QStringLiteral("state:1"), QStringLiteral("scroll:1"), QStringLiteral("state:2"),
                           QStringLiteral("cancel:changed"), QStringLiteral("state:1"),
                           QStringLiteral("scroll:2"), QStringLiteral("scroll:2")}));
}

TEST_F(QueryLayerTest, SilencedIterationThenFirstAnnouncesTheRowOnce)
{
    QList<int> scrolls;
    query.AfterScroll = [&](TADOQuery& q) { scrolls << q.RecNo(); };
    query.SQL = QStringLiteral("select * from BirthDay");
    query.Open();
    // The handler is taken out and put back later, so the three-row loop raises no scroll events.
    const auto saved = std::exchange(query.AfterScroll, nullptr);
    int rows = 0;
    for (query.First(); !query.Eof(); query.Next())
        ++rows;
    query.AfterScroll = saved;
    query.First();
    EXPECT_EQ(rows, 3);
    // One event comes from Open and one from the final First, both on row 1.
    EXPECT_EQ(scrolls, (QList<int>{1, 1}));
}

TEST_F(QueryLayerTest, LeavingAModifiedRowPostsIt)
{
    query.SQL = QStringLiteral("select * from BirthDay");
    query.Open();
    query.Edit();
    query.FieldByName(QStringLiteral("BYear")).SetAsInteger(1991);
    // Moving to another row while a change is pending posts it, so the state returns to browse and
    // the file holds 1991.
    query.Next();
    EXPECT_EQ(query.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(DbTestSupport::scalar(path, QStringLiteral("select BYear from BirthDay where FName='张三'")),
              QStringLiteral("1991"));
}

TEST_F(QueryLayerTest, ErrorsCarrySqliteMessages)
{
    query.SQL = QStringLiteral("select * from NoSuchTable");
    try {
        query.Open();
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        // The message carries SQLite's own text, and a missing table is not reported as a key
        // error.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("no such table: NoSuchTable"))) << e.what();
        EXPECT_FALSE(e.IsPasswordError());
    }
    query.SQL = QStringLiteral("select count(*) as n from BirthDay");
    query.Open();
    // The count query has no IID column, so it cannot be edited and Edit throws.
    EXPECT_THROW(query.Edit(), EDatabaseError); // no IID: not updatable
}

class ConnectionTest : public ::testing::Test
{
protected:
    TestHome home;
    // dir is set from home, which is declared first and so already built when this initializer
    // runs.
    QString dir = home.path();
};

TEST_F(ConnectionTest, KeyRoundTripAndPlainFilesWithAnyPassword)
{
    const QString plain = dir + QStringLiteral("/plain.dat"), secret = dir + QStringLiteral("/secret.dat");
    DbTestSupport::writeTemplate(plain);
    // The key contains a double quote and a semicolon, characters that a connection string would
    // otherwise treat as delimiters.
    DbTestSupport::encryptCopy(plain, secret, QStringLiteral("pa\"ss;word"));

    TADOConnection c;
    // A plain file opens with any password and reports itself as not encrypted.
    c.Open(plain, QStringLiteral("anything"));
    EXPECT_FALSE(c.Encrypted());
    EXPECT_EQ(c.ScalarQuery(QStringLiteral("select vervalue from versiontb")).toInt(), 4);

    // In the Jet-style connection string the password is quoted and still holds its own quote and
    // semicolon; Open() with no arguments takes both the file and the key from this string.
    c.ConnectionString = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;User ID=admin;Jet OLEDB:Database "
                                        "Password=\"pa\"ss;word\";Data Source=\"") +
                         secret + QStringLiteral("\"");
    c.Open();
    EXPECT_TRUE(c.Encrypted());
    EXPECT_EQ(c.ScalarQuery(QStringLiteral("select vervalue from versiontb")).toInt(), 4);

    // A wrong key and an empty key must both be reported as password errors.
    for (const QString& wrong : {QStringLiteral("wrong"), QString()}) {
        try {
            c.Open(secret, wrong);
            FAIL() << "opened with a wrong key";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.IsPasswordError()) << e.what();
        }
    }
}

TEST_F(ConnectionTest, DamagedAndMissingFilesAreNotKeyErrors)
{
    const QString text = dir + QStringLiteral("/notes.dat"), empty = dir + QStringLiteral("/empty.dat");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is a shopping list, not a database\n");
    f.close();
    QFile(empty).open(QIODevice::WriteOnly);
    // A text file, a zero-byte file and a missing file each fail to open without being reported as
    // a key error, and the connection is left closed.
    for (const QString& p : {text, empty, dir + QStringLiteral("/missing.dat")}) {
        TADOConnection c;
        try {
            c.Open(p, QStringLiteral("x"));
            FAIL() << "opened " << p.toStdString();
        } catch (const EDatabaseError& e) {
            EXPECT_FALSE(e.IsPasswordError()) << p.toStdString();
            EXPECT_FALSE(c.Connected());
        }
    }
}

} // namespace
