/*
 * Tests the record operations against a real database file built in the test home. They cover the
 * busy tag that guards a shared query, boolean updates written either way Jet stores them, saving
 * and finding people with awkward names, which row a same-name search picks, updates, recovery
 * from a rejected statement, permission repair, and the plain record comparison. Each fixture test
 * builds a TDM1 from settings that point at a fresh file and loads it. It then reads results back
 * through DbTestSupport on the same path. ScriptedDialogs records every text shown to the user.
 */
#include "common/database/RecordOperations.h"

#include "DbTestSupport.h"
#include "FileModesBind.h"
#include "TestHome.h"
#include "common/database/DuplicateTest.h"
#include "common/database/EDatabaseError.h"
#include "common/database/JetDialect.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/settings/PathHelpers.h"
#include "common/settings/TAppSettings.h"

#include <QDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Only the name, phone and year vary; every other field is fixed, so two calls with the same
// arguments give equal records, and tests compare whole records against this. Changing a default
// here changes what the duplicate cases below expect.
TPersonInfoRecord person(const QString& name, const QString& phone = QString(),
                         const QString& year = QStringLiteral("1990"))
{
    TPersonInfoRecord r;
    r.FName = name;
    r.BYear = year;
    r.BMonth = QStringLiteral("-4");
    r.BDay = QStringLiteral("12");
    r.FGregorian = false;
    r.TelNum1 = phone;
    r.FCaption = QStringLiteral("note");
    r.EMail2 = QStringLiteral("女");
    r.accountvalue = QStringLiteral("7");
    return r;
}

class RecordOperationsTest : public ::testing::Test
{
protected:
    // The data folder is made before LoadDB so the database file can be created inside it; a
    // failed load stops the test before any check runs on a missing connection.
    void SetUp() override
    {
        QDir().mkpath(DataFolder());
        path = DataFolder() + QStringLiteral("/Brivnote.Dat");
        settings.DBFileName = path;
        dm = std::make_unique<TDM1>(settings);
        ASSERT_TRUE(dm->LoadDB(QString(), QString()));
    }
    // Reads the first value of a query through DbTestSupport on the file path, not through dm's
    // queries.
    QString value(const QString& sql) const { return DbTestSupport::scalar(path, sql); }

    // Declared first, so it is constructed before and destroyed after the dialogs, settings and dm
    // that use its folders.
    TestHome home;
    ScriptedDialogs dialogs;
    TAppSettings settings;
    QString path;
    std::unique_ptr<TDM1> dm;
};

// The count at the start leaves the query busy because it is not released, and only ReleaseQuery
// or a failure frees it again.
TEST_F(RecordOperationsTest, BusyTagStopsNestedUseAndAFailureFreesIt)
{
    TADOQuery& q = dm->TempADOQuery;
    EXPECT_NE(q.Tag, kQueryBusyTag);
    ASSERT_TRUE(RunSql(&q, QStringLiteral("select count(*) from BirthDay")));
    EXPECT_EQ(q.RecordCount(), 1);
    // This is refused because q still carries the busy tag from the count above; the delete never
    // runs, which the count of 1 further down confirms.
    EXPECT_FALSE(RunSql(&q, QStringLiteral("delete from BirthDay")));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Share DB Control没有解锁！")});
    EXPECT_TRUE(q.Active()); // the first user's result is untouched
    ReleaseQuery(q);
    EXPECT_EQ(q.Tag, kQueryFreeTag);

    // The insert right after succeeds with no ReleaseQuery in between, which shows that the
    // throwing path already put the tag back to free.
    EXPECT_THROW(RunSql(&q, QStringLiteral("insert into NoSuchTable values(1)")), EDatabaseError);
    EXPECT_TRUE(RunSql(&q, QStringLiteral("insert into BirthDay(FName) values('x')")));
    ReleaseQuery(q);
    EXPECT_EQ(value(QStringLiteral("select count(*) from BirthDay")), QStringLiteral("1"));
    EXPECT_FALSE(RunSql(nullptr, QStringLiteral("select 1")));
}

TEST_F(RecordOperationsTest, UpdateFieldHandlesJetBooleansEitherWayStored)
{
    // Rows are stored as -1, 1 and 0, so both ways of storing true are present.
    DbTestSupport::exec(
        path, {QStringLiteral("INSERT INTO BirthDay(FName,multiselcheck) VALUES('a',-1),('b',1),('c',0)")});
    // An empty condition updates every row: -1 becomes 0, 1 becomes 0 and 0 becomes 1, which reads
    // as "0,0,1" in IID order.
    ASSERT_TRUE(UpdateField(*dm, QStringLiteral("BirthDay"), QStringLiteral("multiselcheck"),
                            QStringLiteral("NOT multiselcheck"), QString()));
    EXPECT_EQ(
        value(QStringLiteral(
            "select group_concat(multiselcheck) from (select multiselcheck from BirthDay order by IID)")),
        QStringLiteral("0,0,1"));
    ASSERT_TRUE(UpdateField(*dm, QStringLiteral("BirthDay"), QStringLiteral("multiselcheck"),
                            JetDialect::literal(true), QStringLiteral("FName='a'")));
    dm->TotalADOConnection.Execute(QStringLiteral("DELETE FROM BirthDay WHERE ") +
                                   JetDialect::isTrueCondition(u"multiselcheck"));
    // a holds -1 and c holds 1: both count as true.
    EXPECT_EQ(value(QStringLiteral("select group_concat(FName) from BirthDay")), QStringLiteral("b"));
    // UpdateField must leave the shared temp query free for the next user.
    EXPECT_NE(dm->TempADOQuery.Tag, kQueryBusyTag);
}

TEST_F(RecordOperationsTest, AwkwardNamesAreStoredAndFoundExactly)
{
    // The names hold a single quote, a percent sign, double quotes, a backslash, a full-width
    // semicolon, an underscore and text shaped like an SQL statement; each must round-trip
    // unchanged.
    const QStringList names{QStringLiteral("O'Neil"),      QStringLiteral("100% \"real\""),
                            QStringLiteral("back\\slash"), QStringLiteral("张三；李四"),
                            QStringLiteral("a_b"),         QStringLiteral("'; DROP TABLE BirthDay; --")};
    for (const QString& name : names)
        ASSERT_TRUE(SavePerson(*dm, kNoKey, person(name, QStringLiteral("138")), false))
            << name.toStdString();
    for (const QString& name : names) {
        TPersonInfoRecord found;
        std::int64_t key = kNoKey;
        // Each lookup must find exactly one row, equal field by field to what was saved, with a
        // real key.
        EXPECT_EQ(FindPersonByName(*dm, name, person(name, QStringLiteral("138")), found, key), 1)
            << name.toStdString();
        EXPECT_EQ(found.FName, name);
        EXPECT_EQ(found, person(name, QStringLiteral("138")));
        EXPECT_NE(key, kNoKey);
    }
    EXPECT_EQ(value(QStringLiteral("select count(*) from BirthDay")), QString::number(names.size()));
    TPersonInfoRecord found;
    // The key starts at 0, not kNoKey, so the check below sees FindPersonByName write kNoKey when
    // nothing matches.
    std::int64_t key = 0;
    // "a%" matches no stored name, even though "a_b" starts with a, so the name is compared as
    // text, not as a pattern.
    EXPECT_EQ(FindPersonByName(*dm, QStringLiteral("a%"), person(QStringLiteral("a%")), found, key), 0);
    EXPECT_EQ(key, kNoKey);
}

// One row of the search table. The label lists, for each stored row, its comparison result with
// the search record (1 identical, 2 same person, 0 other).
struct FindCase
{
    const char* label;
    const char* phones; // phone of each stored row; "=" marks a row identical to the search
    int expected;
    // 0 means no row is expected, and the key must then stay kNoKey.
    int expectedRow; // 1-based stored row
};

class FindPersonTest : public RecordOperationsTest, public ::testing::WithParamInterface<FindCase>
{
};

// Rows are inserted in the order given by phones, and keys[i] holds the IID of stored row i+1.
TEST_P(FindPersonTest, FirstIdenticalRowWinsElseTheLastSamePerson)
{
    const FindCase& c = GetParam();
    QList<std::int64_t> keys;
    const TPersonInfoRecord wanted = person(QStringLiteral("李"), QStringLiteral("139"));
    for (const QString& phone : QString::fromUtf8(c.phones).split(QLatin1Char(','))) {
        TPersonInfoRecord r = wanted;
        if (phone == QLatin1String("other"))
            r = person(QStringLiteral("李"), QStringLiteral("150"), QStringLiteral("1950")); // another person
        else if (phone != QLatin1String("="))
            r.TelNum1 = phone; // same name and date, other phone: same person
        ASSERT_TRUE(InsertPerson(*dm, r));
        // The IID is read straight after each insert so the keys line up with the stored rows.
        keys << dm->TotalADOConnection.LastInsertId();
    }
    TPersonInfoRecord found;
    std::int64_t key = kNoKey;
    EXPECT_EQ(FindPersonByName(*dm, QStringLiteral("李"), wanted, found, key), c.expected) << c.label;
    EXPECT_EQ(key, c.expectedRow ? keys.value(c.expectedRow - 1) : kNoKey) << c.label;
    EXPECT_NE(dm->TempADOQuery.Tag, kQueryBusyTag);
}

// Worked case "2,0,2": rows 100, other and 101 contain no identical row, so the result is 2 and
// the key is the last same-person row, row 3; in "2,1,2" the identical row 2 wins.
INSTANTIATE_TEST_SUITE_P(Rows, FindPersonTest,
                         ::testing::Values(FindCase{"2,1,2", "100,=,101", 1, 2},
                                           FindCase{"2,0,2", "100,other,101", 2, 3},
                                           FindCase{"0", "other", 0, 0}));

// An empty points value is stored as 0, and a lunar record stores FGregorian as 0.
TEST_F(RecordOperationsTest, UpdateChangesOnlyTheFoundRowAndKeepsPointsWhenEmpty)
{
    ASSERT_TRUE(InsertPerson(*dm, person(QStringLiteral("王"), QStringLiteral("1"))));
    TPersonInfoRecord second = person(QStringLiteral("王"), QStringLiteral("2"), QStringLiteral("1991"));
    second.accountvalue.clear();
    ASSERT_TRUE(InsertPerson(*dm, second));
    EXPECT_EQ(value(QStringLiteral("select accountvalue from BirthDay where BYear=1991")),
              QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("select FGregorian from BirthDay where BYear=1991")), QStringLiteral("0"));

    TPersonInfoRecord found;
    std::int64_t key = kNoKey;
    TPersonInfoRecord incoming = person(QStringLiteral("王"), QStringLiteral("1"));
    incoming.FCaption = QStringLiteral("新的备注 '引号'");
    incoming.FGregorian = true;
    incoming.accountvalue.clear();
    // Row 1 differs from incoming in its note, so it counts as the same person (2); row 2 differs
    // in year and phone (0), so key names row 1.
    ASSERT_EQ(FindPersonByName(*dm, incoming.FName, incoming, found, key), 2);
    // Updating with empty points keeps the stored 7, while the note and calendar are replaced; the
    // 1991 row keeps its "note".
    ASSERT_TRUE(SavePerson(*dm, key, incoming, true));
    EXPECT_EQ(value(QStringLiteral("select FCaption from BirthDay where IID=%1").arg(key)),
              QStringLiteral("新的备注 '引号'"));
    EXPECT_EQ(value(QStringLiteral("select accountvalue from BirthDay where IID=%1").arg(key)),
              QStringLiteral("7"));
    EXPECT_EQ(value(QStringLiteral("select FGregorian from BirthDay where IID=%1").arg(key)),
              QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("select FCaption from BirthDay where BYear=1991")),
              QStringLiteral("note"));

    // A row deleted meanwhile is not reported as saved.
    DbTestSupport::exec(path, {QStringLiteral("DELETE FROM BirthDay WHERE IID=%1").arg(key)});
    // The key now names no row, so the update changes nothing and must report failure.
    EXPECT_FALSE(SavePerson(*dm, key, incoming, true));
}

// A non-numeric day is rejected by the database. InsertPerson lets the EDatabaseError through,
// while SavePerson turns it into false. Afterwards the connection and RecordQuery are open again,
// the temp query is free and no row was written.
TEST_F(RecordOperationsTest, NonNumericDateFailsLikeARejectedStatementAndReopens)
{
    TPersonInfoRecord r = person(QStringLiteral("x"));
    r.BDay = QStringLiteral("12th");
    EXPECT_THROW(InsertPerson(*dm, r), EDatabaseError);
    EXPECT_FALSE(SavePerson(*dm, kNoKey, r, false));
    EXPECT_TRUE(dm->TotalADOConnection.Connected());
    EXPECT_TRUE(dm->RecordQuery.Active());
    EXPECT_NE(dm->TempADOQuery.Tag, kQueryBusyTag);
    EXPECT_EQ(value(QStringLiteral("select count(*) from BirthDay")), QStringLiteral("0"));
}

TEST_F(RecordOperationsTest, RepairGivesTheOwnerWriteAccessBack)
{
    const FileModesBind asAnOrdinaryUser; // root would write the read-only file anyway
    ASSERT_TRUE(asAnOrdinaryUser.active());
    // Only the owner may read, so the reloaded connection works on a file it cannot write.
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    ASSERT_TRUE(dm->LoadDB(QString(), QString()));
    // The failing save shows the repair message and restores owner write access without granting
    // write to others, so the same save then succeeds.
    EXPECT_FALSE(SavePerson(*dm, kNoKey, person(QStringLiteral("y")), false));
    EXPECT_EQ(dialogs.texts().last(),
              QStringLiteral("检测到数据库文件权限异常，将以管理员模式进行进行修复，请注意点击允许执行！"));
    EXPECT_TRUE(QFile::permissions(path) & QFileDevice::WriteOwner);
    EXPECT_FALSE(QFile::permissions(path) & QFileDevice::WriteOther);
    EXPECT_TRUE(SavePerson(*dm, kNoKey, person(QStringLiteral("y")), false));
}

// ---- the duplicate test --------------------------------------------------------------------

struct DupCase
{
    // expected: 1 identical, 2 same person with other details, 0 another person.
    const char* label;
    TPersonInfoRecord stored;
    TPersonInfoRecord incoming;
    int expected;
};

// r is taken by value, so each case changes its own copy and states only how it differs from
// kBase.
TPersonInfoRecord with(TPersonInfoRecord r, void (*change)(TPersonInfoRecord&))
{
    change(r);
    return r;
}

class DuplicateTestTest : public ::testing::TestWithParam<DupCase>
{
};

TEST_P(DuplicateTestTest, Compares)
{
    EXPECT_EQ(DuplicateTest(GetParam().stored, GetParam().incoming), GetParam().expected) << GetParam().label;
}

// Defined above the instantiation, so within this file's order of initialisation it is built
// before the cases copy it.
const TPersonInfoRecord kBase = person(QStringLiteral("Ann"), QStringLiteral("139"));

// Worked rules from the cases: " Ann " matches "Ann" and "0" points match empty ones, but "C1 "
// does not match "C1". A different date with the same phone is still 2. With both phones empty, an
// equal card number gives 2. A different name or date together with a different phone gives 0.
INSTANTIATE_TEST_SUITE_P(
    Records, DuplicateTestTest,
    ::testing::Values(DupCase{"identical", kBase, kBase, 1},
                      DupCase{"trimmed texts and 0 points",
                              with(kBase,
                                   [](TPersonInfoRecord& r) {
                                       r.FName = QStringLiteral(" Ann ");
                                       r.accountvalue = QStringLiteral("0");
                                       r.FCaption = QStringLiteral("note ");
                                   }),
                              with(kBase, [](TPersonInfoRecord& r) { r.accountvalue.clear(); }), 1},
                      DupCase{"EMail1 is not compared", kBase,
                              with(kBase, [](TPersonInfoRecord& r) { r.EMail1 = QStringLiteral("a@b"); }), 1},
                      DupCase{"other note", kBase,
                              with(kBase, [](TPersonInfoRecord& r) { r.FCaption = QStringLiteral("x"); }), 2},
                      DupCase{"other date, same phone", kBase,
                              with(kBase, [](TPersonInfoRecord& r) { r.BDay = QStringLiteral("13"); }), 2},
                      DupCase{"other date and phone", kBase,
                              with(kBase,
                                   [](TPersonInfoRecord& r) {
                                       r.BDay = QStringLiteral("13");
                                       r.TelNum1 = QStringLiteral("1");
                                   }),
                              0},
                      DupCase{"other date, no phones, same card",
                              with(kBase,
                                   [](TPersonInfoRecord& r) {
                                       r.TelNum1.clear();
                                       r.cardnum = QStringLiteral("C1");
                                   }),
                              with(kBase,
                                   [](TPersonInfoRecord& r) {
                                       r.TelNum1.clear();
                                       r.cardnum = QStringLiteral("C1");
                                       r.BYear = QStringLiteral("1991");
                                   }),
                              2},
                      DupCase{"card compared untrimmed",
                              with(kBase, [](TPersonInfoRecord& r) { r.cardnum = QStringLiteral("C1 "); }),
                              with(kBase, [](TPersonInfoRecord& r) { r.cardnum = QStringLiteral("C1"); }), 2},
                      DupCase{"other calendar", kBase,
                              with(kBase, [](TPersonInfoRecord& r) { r.FGregorian = true; }), 2},
                      DupCase{"other name, same date and phone", kBase,
                              with(kBase, [](TPersonInfoRecord& r) { r.FName = QStringLiteral("Bob"); }), 2},
                      DupCase{"other name and phone, same date", kBase,
                              with(kBase,
                                   [](TPersonInfoRecord& r) {
                                       r.FName = QStringLiteral("Bob");
                                       r.TelNum1 = QStringLiteral("1");
                                   }),
                              0}));

} // namespace
