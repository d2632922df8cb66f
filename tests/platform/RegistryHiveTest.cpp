/*
 * Tests a hive that stores registry-style keys and values for one root in a .reg text file, read
 * and written through RegistryHive. Values of each type are written with update and read back with
 * readKey or read. They are compared both as data and as the text lines in the file. A damaged
 * file reads as empty, reports damage, and is moved to .bad or .bad.1 before the next write. Names
 * match without regard to case, the local-machine root is read-only, and two threads writing
 * different keys must never undo each other.
 */
#include "platform/RegistryHive.h"

#include "TestFiles.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The key path is given below the root and without the root name, which the file puts in front of
// it.
const QString kKey = QStringLiteral("Software\\Vekware\\Brivdesk09");

using TestFiles::readFile;
using TestFiles::writeFile;

// Reads a fixture from the settings folder under the compiled-in BRIVANO_FIXTURES_DIR.
QByteArray fixture(const char* name)
{
    return readFile(QStringLiteral(BRIVANO_FIXTURES_DIR "/settings/") + QLatin1StringView(name));
}

class RegistryHiveTest : public ::testing::Test
{
protected:
    TestHome home;
    // Each test gets a current-user hive inside a fresh TestHome, so filePath points into that
    // home's config folder.
    RegistryHive hive{RegistryHive::Root::CurrentUser};
};

} // namespace

TEST_F(RegistryHiveTest, LivesInTheConfigFolderPerRoot)
{
    EXPECT_EQ(hive.filePath(), home.configHome() + QStringLiteral("/brivano/HKEY_CURRENT_USER.reg"));
    EXPECT_EQ(RegistryHive::filePath(RegistryHive::Root::ClassesRoot),
              home.configHome() + QStringLiteral("/brivano/HKEY_CLASSES_ROOT.reg"));
    // A hive whose file does not exist holds no keys, and readKey returns an empty optional.
    EXPECT_FALSE(hive.readKey(kKey).has_value());
}

TEST_F(RegistryHiveTest, EveryValueTypeSurvivesTheTextFile)
{
    QByteArray blob;
    // Each byte is i * 7 cut to a char, so values past 255 wrap: i = 37 gives 259, which is stored
    // as 3.
    for (int i = 0; i < 100; ++i)
        blob.append(char(i * 7));
    // The rows cover escaped backslashes and quotes, an empty string, a string with CR LF, an
    // expand string, the largest DWORD, a binary value long enough to wrap, empty binary, and a
    // multi-string from raw bytes. The last row is the default value, whose name is empty.
    const QList<RegistryValue> values = {
        RegistryValue::fromString(QStringLiteral("Plain"), QStringLiteral("C:\\dir\\\"quoted\" 生日快乐")),
        RegistryValue::fromString(QStringLiteral("Empty"), QString()),
        RegistryValue::fromString(QStringLiteral("Lines"), QStringLiteral("one\r\ntwo")),
        RegistryValue::fromString(QStringLiteral("Expand"), QStringLiteral("%HOME%/x"),
                                  RegistryValue::ExpandString),
        RegistryValue::fromDWord(QStringLiteral("Max"), 0xffffffffu),
        RegistryValue::fromDWord(QStringLiteral("Ten"), 10),
        RegistryValue::fromBinary(QStringLiteral("Blob"), blob),
        RegistryValue::fromBinary(QStringLiteral("NoBytes"), QByteArray()),
        RegistryValue{QStringLiteral("Multi"), RegistryValue::MultiString, QByteArray("a\0\0\0\0\0", 6)},
        RegistryValue::fromString(QString(), QStringLiteral("default value")),
    };
    // On failure update returns false and lastError says why, which the assert then prints.
    ASSERT_TRUE(hive.update(kKey, values)) << qPrintable(hive.lastError());

    const auto key = hive.readKey(kKey);
    ASSERT_TRUE(key.has_value());
    // Equal counts together with a find for each name show that no value was dropped or doubled.
    ASSERT_EQ(key->values.size(), values.size());
    for (const RegistryValue& expected : values) {
        const RegistryValue* got = key->find(expected.name);
        ASSERT_NE(got, nullptr) << qPrintable(expected.name);
        EXPECT_EQ(got->type, expected.type) << qPrintable(expected.name);
        EXPECT_EQ(got->data, expected.data) << qPrintable(expected.name);
    }

    // These checks fix the on-disk format: the header line, a blank line and the key line; quoted
    // strings with backslash and quote escaped; a DWORD as eight lowercase hex digits, so 10
    // becomes 0000000a; expand and multi-line strings as hex(2) and hex(1) lists; and the default
    // value written as @.
    const QByteArray text = readFile(hive.filePath());
    EXPECT_TRUE(text.startsWith(
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Vekware\\Brivdesk09]\n"));
    EXPECT_TRUE(text.contains(
        "\"Plain\"=\"C:\\\\dir\\\\\\\"quoted\\\" \xe7\x94\x9f\xe6\x97\xa5\xe5\xbf\xab\xe4\xb9\x90\"\n"));
    EXPECT_TRUE(text.contains("\"Ten\"=dword:0000000a\n"));
    EXPECT_TRUE(text.contains("\"Expand\"=hex(2):25,00,48,00,"));
    EXPECT_TRUE(text.contains("\"Lines\"=hex(1):"));
    EXPECT_TRUE(text.contains("@=\"default value\"\n"));
    EXPECT_TRUE(text.contains(",\\\n  ")) << "long binary values wrap like regedit's";
    // Neither group nor others may read the file.
    EXPECT_EQ(QFile(hive.filePath()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

TEST_F(RegistryHiveTest, ReadsHandWrittenFilesInUtf8AndUtf16)
{
    const QByteArray utf8 = fixture("handwritten.reg");
    // The UTF-16 copy is a little-endian byte-order mark followed by the same text encoded as
    // UTF-16LE, so both passes of the loop check the same content.
    QStringEncoder toUtf16(QStringEncoder::Utf16LE);
    const QByteArray utf16 = QByteArray("\xff\xfe") + QByteArray(toUtf16(QString::fromUtf8(utf8)));

    for (const QByteArray& bytes : {utf8, utf16}) {
        writeFile(hive.filePath(), bytes);
        // damaged starts true, so the check below sees read clear it.
        bool damaged = true;
        hive.read(&damaged);
        EXPECT_FALSE(damaged);
        // Names here use a different case from the file, which stores NotifyDays and dbfilename,
        // so lookups ignore case.
        const auto key = hive.readKey(QStringLiteral("SOFTWARE\\vekware\\BRIVDESK09"));
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(key->find(QStringLiteral("notifydays"))->toDWord(), 10u);
        EXPECT_EQ(key->find(QStringLiteral("DBFileName"))->toText(),
                  QStringLiteral("D:\\data\\Brivnote.Dat"));
        EXPECT_EQ(key->find(QStringLiteral("Note"))->toText(), QStringLiteral("say \"hi\" 生日"));
        EXPECT_EQ(key->find(QStringLiteral("Path"))->type, int(RegistryValue::ExpandString));
        EXPECT_EQ(key->find(QStringLiteral("Path"))->toText(), QStringLiteral("%HOME%/x"));
        EXPECT_EQ(key->find(QStringLiteral("Blob"))->data, QByteArray("\x01\x02\xff"));
        EXPECT_EQ(key->find(QString())->toText(), QStringLiteral("default"));
        const auto other = hive.readKey(QStringLiteral("Software\\Other"));
        ASSERT_TRUE(other.has_value());
        // Software\Other still exists as a key after its only value was deleted with =-.
        EXPECT_TRUE(other->values.isEmpty()) << "a value deleted with =- is gone";
    }

    // A rewrite keeps the spelling already stored and every value it did not touch.
    ASSERT_TRUE(hive.update(kKey, {RegistryValue::fromDWord(QStringLiteral("NOTIFYDAYS"), 3)}));
    // The rewrite keeps the stored spelling NotifyDays with the new value 3, and writes back
    // untouched values such as the path and the blob.
    const QByteArray text = readFile(hive.filePath());
    EXPECT_TRUE(text.contains("\"NotifyDays\"=dword:00000003\n"));
    EXPECT_FALSE(text.contains("NOTIFYDAYS"));
    EXPECT_TRUE(text.contains("\"dbfilename\"=\"D:\\\\data\\\\Brivnote.Dat\"\n"));
    EXPECT_TRUE(text.contains("\"Blob\"=hex:01,02,ff\n"));
}

// name labels the instance, and bytes are written as the hive file.
struct DamagedCase
{
    const char* name;
    QByteArray bytes;
};

class DamagedHive : public RegistryHiveTest, public ::testing::WithParamInterface<DamagedCase>
{
};

TEST_P(DamagedHive, ReadsEmptyAndIsKeptAsideBeforeTheNextWrite)
{
    const QByteArray original = GetParam().bytes;
    writeFile(hive.filePath(), original);

    bool damaged = false;
    // read returns no keys and sets damaged, and readKey then finds nothing.
    EXPECT_TRUE(hive.read(&damaged).keys.isEmpty());
    EXPECT_TRUE(damaged);
    EXPECT_FALSE(hive.readKey(kKey).has_value());

    // The first write after damage moves the file to .bad byte for byte, then writes a file that
    // holds only the new value.
    ASSERT_TRUE(hive.update(kKey, {RegistryValue::fromDWord(QStringLiteral("NotifyDays"), 7)}));
    EXPECT_EQ(readFile(hive.filePath() + QStringLiteral(".bad")), original);
    const auto key = hive.readKey(kKey);
    ASSERT_TRUE(key.has_value());
    ASSERT_EQ(key->values.size(), 1);
    EXPECT_EQ(key->values[0].toDWord(), 7u);

    // A second damaged file does not overwrite the first one kept aside.
    writeFile(hive.filePath(), original);
    // createKey is also a write, and since .bad is already taken the damaged file goes to .bad.1.
    ASSERT_TRUE(hive.createKey(kKey));
    EXPECT_EQ(readFile(hive.filePath() + QStringLiteral(".bad.1")), original);
}

// Each case breaks the format in one way. For example, dword:123456789 has nine hex digits, one
// more than a DWORD holds. The lambda names each instance after its name field.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedHive,
    ::testing::Values(
        DamagedCase{"GarbageLine", fixture("garbage.reg")},
        DamagedCase{"TruncatedString", fixture("truncated.reg")},
        DamagedCase{"NoHeader", QByteArray("[HKEY_CURRENT_USER\\Software]\n\"a\"=dword:00000001\n")},
        DamagedCase{"ValueOutsideAnyKey",
                    QByteArray("Windows Registry Editor Version 5.00\n\"a\"=dword:1\n")},
        DamagedCase{
            "DwordTooLong",
            QByteArray(
                "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\S]\n\"a\"=dword:123456789\n")},
        DamagedCase{
            "BadHexByte",
            QByteArray("Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\S]\n\"a\"=hex:01,zz\n")},
        DamagedCase{
            "HexContinuedPastEnd",
            QByteArray("Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\S]\n\"a\"=hex:01,\\\n")},
        DamagedCase{"UnclosedKey",
                    QByteArray("Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\S\n")},
        DamagedCase{"NotText", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)}),
    [](const auto& testParam) { return std::string(testParam.param.name); });

TEST_F(RegistryHiveTest, ValueOfWrongSizeIsKeptButIsNoDWord)
{
    // The fixture holds orderindex typed as DWord with data that is not a valid DWORD.
    writeFile(hive.filePath(), fixture("wrong_types.reg"));
    const auto key = hive.readKey(kKey);
    ASSERT_TRUE(key.has_value());
    const RegistryValue* v = key->find(QStringLiteral("orderindex"));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->type, int(RegistryValue::DWord));
    EXPECT_FALSE(v->isDWord());
    ASSERT_TRUE(hive.update(kKey, {RegistryValue::fromDWord(QStringLiteral("x"), 1)}));
    // Updating another value writes orderindex back as hex(4) with its two bytes, instead of
    // dropping it or forcing a dword line.
    EXPECT_TRUE(readFile(hive.filePath()).contains("\"orderindex\"=hex(4):07,00\n"));
}

TEST_F(RegistryHiveTest, LocalMachineIsReadOnlyFromTheFirstConfigDirThatHasIt)
{
    const QString second = home.path() + QStringLiteral("/etc-second");
    // A second folder is added after the test's own config folders. Neither holds the file yet, so
    // the machine hive reads empty.
    qputenv("XDG_CONFIG_DIRS", (home.configDirs() + u':' + second).toLocal8Bit());
    RegistryHive missing(RegistryHive::Root::LocalMachine);
    EXPECT_TRUE(missing.read().keys.isEmpty());

    // Only the second folder holds the file, so the search goes past the earlier folders that lack
    // it.
    writeFile(second + QStringLiteral("/brivano/HKEY_LOCAL_MACHINE.reg"),
              "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\Software\\Run]\n\"a\"=\"b\"\n");
    RegistryHive machine(RegistryHive::Root::LocalMachine);
    EXPECT_TRUE(machine.isReadOnly());
    const auto key = machine.readKey(QStringLiteral("Software\\Run"));
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->find(QStringLiteral("a"))->toText(), QStringLiteral("b"));
    // update on a read-only hive returns false and sets lastError.
    EXPECT_FALSE(
        machine.update(QStringLiteral("Software\\Run"), {RegistryValue::fromDWord(QStringLiteral("c"), 1)}));
    EXPECT_FALSE(machine.lastError().isEmpty());
}

TEST_F(RegistryHiveTest, WritersOfDifferentKeysNeverLoseEachOther)
{
    // Each writer owns a key and counts up in it. A write made from a stale copy of the
    // file would take the other key back to an older count, or drop it.
    constexpr int kRounds = 150;
    // Each thread opens its own RegistryHive on the same file and root, and writes its own fault
    // string, which is read only after join. lastSeen is -1 until the other key exists.
    auto writer = [&](const QString& own, const QString& other, QString* fault) {
        RegistryHive h(hive.filePath(), hive.rootName(), false);
        qint64 lastSeen = -1;
        for (int i = 0; i < kRounds && fault->isEmpty(); ++i) {
            if (!h.update(own, {RegistryValue::fromDWord(QStringLiteral("n"), quint32(i)),
                                RegistryValue::fromString(QStringLiteral("s"), QString::number(i))})) {
                *fault = h.lastError();
                break;
            }
            bool damaged = true;
            const RegistryData data = h.read(&damaged);
            const RegistryKeyData* o = data.find(hive.rootName() + u'\\' + other);
            const qint64 seen = o ? qint64(o->find(QStringLiteral("n"))->toDWord()) : -1;
            // A damaged read, or a count in the other key lower than one seen before, means a
            // write was made from a stale copy. The fault then ends the loop through its
            // condition.
            if (damaged || seen < lastSeen)
                *fault =
                    QStringLiteral("round %1: other key went from %2 to %3").arg(i).arg(lastSeen).arg(seen);
            lastSeen = seen;
        }
    };
    QString faultA, faultB;
    std::thread a(writer, QStringLiteral("A"), QStringLiteral("B"), &faultA);
    std::thread b(writer, QStringLiteral("B"), QStringLiteral("A"), &faultB);
    a.join();
    b.join();
    EXPECT_TRUE(faultA.isEmpty()) << qPrintable(faultA);
    EXPECT_TRUE(faultB.isEmpty()) << qPrintable(faultB);
    for (const QString& k : {QStringLiteral("A"), QStringLiteral("B")}) {
        const auto key = hive.readKey(k);
        ASSERT_TRUE(key.has_value()) << qPrintable(k);
        // Both keys must end at kRounds - 1, that is 149, in both the DWORD and the string.
        EXPECT_EQ(key->find(QStringLiteral("n"))->toDWord(), quint32(kRounds - 1));
        EXPECT_EQ(key->find(QStringLiteral("s"))->toText(), QString::number(kRounds - 1));
    }
    // No .bad file appears, so no reader ever found the file damaged while writes ran at the same
    // time.
    EXPECT_FALSE(QFile::exists(hive.filePath() + QStringLiteral(".bad")));
}

TEST_F(RegistryHiveTest, DeletingAKeyTakesItsSubkeys)
{
    ASSERT_TRUE(hive.createKey(QStringLiteral("Software\\A\\B")));
    ASSERT_TRUE(hive.createKey(QStringLiteral("Software\\AB")));
    // Deleting software\a removes Software\A and Software\A\B but keeps Software\AB. Subkeys
    // therefore match by whole path segment, and the match ignores case.
    ASSERT_TRUE(hive.deleteKey(QStringLiteral("software\\a")));
    EXPECT_FALSE(hive.readKey(QStringLiteral("Software\\A\\B")).has_value());
    EXPECT_TRUE(hive.readKey(QStringLiteral("Software\\AB")).has_value());
}

TEST_F(RegistryHiveTest, NamesThatWouldBreakTheFileAreRefused)
{
    // A line break in a value name or key name is refused. Since nothing gets written, the file is
    // never created.
    EXPECT_FALSE(hive.update(kKey, {RegistryValue::fromDWord(QStringLiteral("a\nb"), 1)}));
    EXPECT_FALSE(hive.update(QStringLiteral("Software\r\nX"), {}));
    EXPECT_FALSE(QFile::exists(hive.filePath()));
}
