/*
 * Tests identifier quoting and TADOQuery against a small file. DataSetFile writes the template
 * with three BirthDay rows, opens a TADOConnection on it and ties one query to that connection;
 * each test sets the query's SQL and, when it must write, its table name. The cases cover tables
 * whose names need quoting, writes reaching the named table whatever the select reads from, a
 * query without a table, stored types read alike through the query and ScalarQuery, and cursor
 * moves that BeforeCancel can refuse. Results are read back from the file through DbTestSupport,
 * not through the query under test.
 */
#include "DbTestSupport.h"
#include "TestHome.h"
#include "common/database/EDatabaseError.h"
#include "common/database/SqlIdentifier.h"
#include "common/database/TADOConnection.h"
#include "common/database/TADOQuery.h"

#include <QVariant>
#include <cctype>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

// A case's description as a test name: letters and digits, the rest as '_'.
std::string caseName(const char* what)
{
    // For example, a view over the table becomes a_view_over_the_table. googletest names take only
    // letters, digits and underscores.
    std::string name(what);
    for (char& ch : name) {
        // The cast keeps bytes that are negative as char out of isalnum, where they would be
        // undefined. Each such byte becomes '_'.
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    }
    return name;
}

struct QuoteCase
{
    const char* name;
    const char* quoted;
};

class QuoteIdentifierTest : public ::testing::TestWithParam<QuoteCase>
{
};

TEST_P(QuoteIdentifierTest, QuotesAndDoublesEmbeddedQuotes)
{
    // The name is wrapped in double quotes, with each quote inside doubled. So say "hi" gains four
    // inner quotes plus the two around it, and the empty name becomes just two quotes.
    EXPECT_EQ(QuoteIdentifier(QString::fromUtf8(GetParam().name)), QString::fromUtf8(GetParam().quoted));
}

INSTANTIATE_TEST_SUITE_P(Names, QuoteIdentifierTest,
                         ::testing::Values(QuoteCase{"FName", "\"FName\""}, QuoteCase{"order", "\"order\""},
                                           QuoteCase{"full name", "\"full name\""},
                                           QuoteCase{"say \"hi\"", "\"say \"\"hi\"\"\""},
                                           QuoteCase{"\"", "\"\"\"\""}, QuoteCase{"名字", "\"名字\""},
                                           QuoteCase{"", "\"\""}));

class DataSetFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = home.path() + QStringLiteral("/people.dat");
        DbTestSupport::writeTemplate(path);
        DbTestSupport::exec(path, {QStringLiteral("INSERT INTO BirthDay(FName,BYear) VALUES('张三',1990)"),
                                   QStringLiteral("INSERT INTO BirthDay(FName,BYear) VALUES('Bob',1985)"),
                                   QStringLiteral("INSERT INTO BirthDay(FName,BYear) VALUES('Anna',2000)")});
        // The plain file is opened without a password. The query keeps a pointer to the
        // connection; both are fixture members that live for the whole test.
        connection.Open(path, QString());
        query.Connection = &connection;
    }
    QString scalar(const QString& sql) { return DbTestSupport::scalar(path, sql); }

    TestHome home;
    QString path;
    TADOConnection connection;
    TADOQuery query;
};

// Names that are keywords, hold a space or a double quote are written as themselves.
TEST_F(DataSetFile, WritesATableAndColumnsWhoseNamesNeedQuotes)
{
    // The table and columns are named with a space, a keyword and embedded quotes. The last
    // column's default is what the read-back after the insert relies on.
    DbTestSupport::exec(path, {QStringLiteral("CREATE TABLE \"group \"\"list\"\"\"(IID INTEGER PRIMARY KEY, "
                                              "\"order\" INT, \"full name\" TEXT, \"say \"\"hi\"\"\" TEXT "
                                              "DEFAULT 'hello')"),
                               QStringLiteral("INSERT INTO \"group \"\"list\"\"\"(\"order\",\"full name\") "
                                              "VALUES(1,'first')")});
    // The table name is given unquoted, as it is named, and the data set has to quote it when
    // writing.
    TADOQuery list(&connection, QStringLiteral("group \"list\""));
    list.SQL = QStringLiteral("select * from \"group \"\"list\"\"\"");
    list.Open();
    ASSERT_EQ(list.RecordCount(), 1);
    list.Edit();
    list.FieldByName(QStringLiteral("order")).SetAsInteger(7);
    list.FieldByName(QStringLiteral("full name")).SetAsString(QStringLiteral("changed"));
    list.FieldByName(QStringLiteral("say \"hi\"")).SetAsString(QStringLiteral("hi"));
    // Post writes all three changed columns under their awkward names.
    list.Post();
    EXPECT_EQ(scalar(QStringLiteral("select \"order\"||'/'||\"full name\"||'/'||\"say \"\"hi\"\"\" "
                                    "from \"group \"\"list\"\"\"")),
              QStringLiteral("7/changed/hi"));

    list.Append();
    list.FieldByName(QStringLiteral("full name")).SetAsString(QStringLiteral("second"));
    list.Post();
    // Read back after the insert: the column default shows as stored.
    EXPECT_EQ(list.FieldByName(QStringLiteral("say \"hi\"")).AsString(), QStringLiteral("hello"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from \"group \"\"list\"\"\"")), QStringLiteral("2"));

    // Delete removes the current row, the one just appended, leaving only the edited first row.
    list.Delete();
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(\"full name\") from \"group \"\"list\"\"\"")),
              QStringLiteral("changed"));
}

struct ReadCase
{
    const char* what;
    const char* sql;
};

class WritesTheNamedTable : public DataSetFile, public ::testing::WithParamInterface<ReadCase>
{
};

// The data set writes the table it was given, whatever its statement reads from.
TEST_P(WritesTheNamedTable, EditInsertAndDeleteReachBirthDay)
{
    DbTestSupport::exec(path, {QStringLiteral("CREATE VIEW Everyone AS SELECT * FROM BirthDay"),
                               QStringLiteral("CREATE TABLE Picked(IID INTEGER PRIMARY KEY)"),
                               QStringLiteral("INSERT INTO Picked(IID) SELECT IID FROM BirthDay")});
    // The table to write is set apart from the SQL, so the statement is free to read from
    // something else.
    query.SetTableName(QStringLiteral("BirthDay"));
    query.SQL = QString::fromUtf8(GetParam().sql);
    query.Open();
    // Each statement yields the same three rows.
    ASSERT_EQ(query.RecordCount(), 3) << GetParam().what;
    ASSERT_TRUE(query.Locate(QStringLiteral("FName"), QStringLiteral("Bob")));
    query.Edit();
    query.FieldByName(QStringLiteral("FName")).SetAsString(QStringLiteral("Robert"));
    query.Post();
    EXPECT_EQ(scalar(QStringLiteral("select BYear from BirthDay where FName='Robert'")),
              QStringLiteral("1985"))
        << GetParam().what;

    query.Append();
    query.FieldByName(QStringLiteral("FName")).SetAsString(QStringLiteral("新人"));
    query.Post();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from BirthDay where FName='新人'")), QStringLiteral("1"))
        << GetParam().what;

    ASSERT_TRUE(query.Locate(QStringLiteral("FName"), QStringLiteral("Anna")));
    query.Delete();
    // Ordered by IID, the new row comes last and Anna's row is gone.
    EXPECT_EQ(
        scalar(QStringLiteral("select group_concat(FName) from (select FName from BirthDay order by IID)")),
        QStringLiteral("张三,Robert,新人"))
        << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Statements, WritesTheNamedTable,
    ::testing::Values(ReadCase{"a view over the table", "select * from Everyone"},
                      ReadCase{"a join whose first table is another one",
                               "select BirthDay.* from Picked join BirthDay on BirthDay.IID=Picked.IID"},
                      ReadCase{"a subquery", "select * from (select * from BirthDay) as b"}),
    [](const ::testing::TestParamInfo<ReadCase>& testParam) { return caseName(testParam.param.what); });

// With no table set the query still reads, but Edit, Append and Delete each throw and the state
// stays dsBrowse.
TEST_F(DataSetFile, ADataSetGivenNoTableOnlyReads)
{
    query.SQL = QStringLiteral("select * from BirthDay");
    query.Open();
    EXPECT_EQ(query.RecordCount(), 3);
    EXPECT_THROW(query.Edit(), EDatabaseError);
    EXPECT_THROW(query.Append(), EDatabaseError);
    EXPECT_THROW(query.Delete(), EDatabaseError);
    EXPECT_EQ(query.State(), TDataSetState::dsBrowse);
}

// Every stored type reads as the same value through the data set and the connection.
struct ValueCase
{
    const char* what;
    const char* expression;
    QVariant expected;
};

class OneValueReader : public DataSetFile, public ::testing::WithParamInterface<ValueCase>
{
};

TEST_P(OneValueReader, DataSetAndConnectionAgree)
{
    const ValueCase& c = GetParam();
    // Each expression is read as a one-column select, once through ScalarQuery and once through
    // the data set's first field.
    const QString sql = QStringLiteral("select ") + QString::fromUtf8(c.expression) + QStringLiteral(" as v");
    const QVariant single = connection.ScalarQuery(sql);
    query.SQL = sql;
    query.Open();
    const QVariant fromSet = query.Fields(0).Value();
    // Type and value must both match. An integer that came back as a double fails here even if the
    // two values compare equal.
    EXPECT_EQ(single.typeId(), c.expected.typeId()) << c.what;
    EXPECT_EQ(single, c.expected) << c.what;
    EXPECT_EQ(fromSet.typeId(), c.expected.typeId()) << c.what;
    EXPECT_EQ(fromSet, c.expected) << c.what;
    // Only the NULL case, an invalid QVariant, expects IsNull; empty text counts as a value.
    EXPECT_EQ(query.Fields(0).IsNull(), c.expected.isNull()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    StoredTypes, OneValueReader,
    ::testing::Values(ValueCase{"integer", "-1", QVariant::fromValue<qlonglong>(-1)},
                      ValueCase{"large integer", "9007199254740993",
                                QVariant::fromValue<qlonglong>(9007199254740993LL)},
                      ValueCase{"real", "2.5", QVariant(2.5)},
                      ValueCase{"text", "'文字 x'", QVariant(QStringLiteral("文字 x"))},
                      ValueCase{"empty text", "''", QVariant(QString())},
                      ValueCase{"blob as text", "x'4142'", QVariant(QStringLiteral("AB"))},
                      ValueCase{"null", "NULL", QVariant()}),
    [](const ::testing::TestParamInfo<ValueCase>& testParam) { return caseName(testParam.param.what); });

// Leaving an edited row asks BeforeCancel; a refusal is the move's return value: the
// cursor, the state and the edit stay as they were.
struct MoveCase
{
    const char* what;
    std::function<bool(TADOQuery&)> move;
};

class RefusedMove : public DataSetFile, public ::testing::WithParamInterface<MoveCase>
{
protected:
    // Ordered by IID, Next moves to the second row, Bob's. The handlers are set after that, so the
    // counts cover only the move under test.
    void SetUp() override
    {
        DataSetFile::SetUp();
        query.SetTableName(QStringLiteral("BirthDay"));
        query.SQL = QStringLiteral("select * from BirthDay order by IID");
        query.Open();
        query.Next();
        query.AfterScroll = [this](TADOQuery&) { ++scrolls; };
        query.BeforeCancel = [this](TADOQuery&) {
            ++asked;
            return allowCancel;
        };
        query.Edit(); // nothing typed yet: leaving the row cancels the edit
    }

    int scrolls = 0;
    int asked = 0;
    bool allowCancel = false;
};

TEST_P(RefusedMove, KeepsTheRowAndTheEdit)
{
    // A refused move returns false after asking once, and leaves the query still editing row 2,
    // with no scroll.
    EXPECT_FALSE(GetParam().move(query)) << GetParam().what;
    EXPECT_EQ(asked, 1) << GetParam().what;
    EXPECT_EQ(query.State(), TDataSetState::dsEdit) << GetParam().what;
    EXPECT_EQ(query.RecNo(), 2) << GetParam().what;
    EXPECT_EQ(query.FieldByName(QStringLiteral("FName")).AsString(), QStringLiteral("Bob"))
        << GetParam().what;
    EXPECT_EQ(scrolls, 0) << GetParam().what;
    // Typing after the refusal still belongs to the same row, and saves into it.
    query.FieldByName(QStringLiteral("BYear")).SetAsInteger(1986);
    query.Post();
    EXPECT_EQ(scalar(QStringLiteral("select BYear from BirthDay where FName='Bob'")), QStringLiteral("1986"))
        << GetParam().what;
}

TEST_P(RefusedMove, GoesOnWhenAllowed)
{
    allowCancel = true;
    // With the cancel allowed, the move succeeds and the query leaves edit state.
    EXPECT_TRUE(GetParam().move(query)) << GetParam().what;
    EXPECT_EQ(asked, 1) << GetParam().what;
    EXPECT_NE(query.State(), TDataSetState::dsEdit) << GetParam().what;
}

// Cancel is listed with the moves because it asks BeforeCancel itself, so a refusal stops it as
// well.
INSTANTIATE_TEST_SUITE_P(
    Moves, RefusedMove,
    ::testing::Values(MoveCase{"First", [](TADOQuery& q) { return q.First(); }},
                      MoveCase{"Last", [](TADOQuery& q) { return q.Last(); }},
                      MoveCase{"Next", [](TADOQuery& q) { return q.Next(); }},
                      MoveCase{"Prior", [](TADOQuery& q) { return q.Prior(); }},
                      MoveCase{"SetRecNo", [](TADOQuery& q) { return q.SetRecNo(3); }},
                      MoveCase{"Locate",
                               [](TADOQuery& q) {
                                   return q.Locate(QStringLiteral("FName"), QStringLiteral("Anna"));
                               }},
                      MoveCase{"GotoBookmark", [](TADOQuery& q) { return q.GotoBookmark(0); }},
                      MoveCase{"SetSort", [](TADOQuery& q) { return q.SetSort(QStringLiteral("FName")); }},
                      MoveCase{"Insert", [](TADOQuery& q) { return q.Insert(); }},
                      MoveCase{"Append", [](TADOQuery& q) { return q.Append(); }},
                      MoveCase{"Cancel", [](TADOQuery& q) { return q.Cancel(); }}),
    [](const ::testing::TestParamInfo<MoveCase>& testParam) { return std::string(testParam.param.what); });

} // namespace
