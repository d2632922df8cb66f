// The update-document reader of liborv_common: what it offers for a document, and that a
// hostile document offers nothing instead of something dangerous.

#include "maker/orv_common/orv_update.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

namespace {

QString text16(const orv_char16* text)
{
    return text ? QString::fromUtf16(text) : QStringLiteral("<none>");
}

// Keeps the configuration's texts alive for the call, as the manager does.
struct LocalConfig
{
    explicit LocalConfig(const QString& version, const QString& name = QStringLiteral("main"))
        : itemName(name), showName(QStringLiteral("主程序")), versionText(version)
    {
        // These pointers point into the QString members, so the object must outlive the parse and
        // cannot be copied.
        item.itemname = reinterpret_cast<const orv_char16*>(itemName.utf16());
        item.pshowname = reinterpret_cast<const orv_char16*>(showName.utf16());
        item.pversiondata = reinterpret_cast<const orv_char16*>(versionText.utf16());
        item.versionCompareMode = 0;
        // One configured item, named "main" by default, which matches the items that wrap and item
        // build.
        cfg.itemcount = 1;
        cfg.pitems = &item;
    }
    LocalConfig(const LocalConfig&) = delete;
    LocalConfig& operator=(const LocalConfig&) = delete;

    QString itemName, showName, versionText;
    tnoticeCFGItem item{};
    tnoticeCFG cfg{};
};

// A result handed back exactly once.
struct Parsed
{
    // Owns a result that may be null; the destructor passes it to ParseAppUpdateInfo_free either
    // way.
    explicit Parsed(tnoticeItems* r) : result(r) {}
    ~Parsed() { ParseAppUpdateInfo_free(result); }
    Parsed(const Parsed&) = delete;
    Parsed& operator=(const Parsed&) = delete;

    // "version link" of each offered item, or nothing when the document was unusable.
    std::optional<QStringList> offers() const
    {
        // A null result stands for an unusable document, which is different from an empty list of
        // offers.
        if (!result)
            return std::nullopt;
        QStringList list;
        for (int i = 0; i < result->itemscount; ++i)
            list << text16(result->pitems[i].pversionNew) + u' ' + text16(result->pitems[i].pfilelink);
        return list;
    }

    tnoticeItems* result;
};

tnoticeItems* parse(const QByteArray& document, const LocalConfig& local)
{
    // The size is cast to int32_t; every document here stays far inside that range.
    return ParseAppUpdateInfo(document.constData(), static_cast<int32_t>(document.size()), &local.cfg);
}

QByteArray wrap(const QByteArray& items)
{
    // Adds the XML declaration and the update root, so a case supplies only its items.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<update>\n" + items + "</update>\n";
}

QByteArray item(const QByteArray& version, const QByteArray& link = "https://dl.example.org/b.tar.gz",
                const QByteArray& extra = QByteArray())
{
    // extra is placed inside the tag just before "/>", so it must start with a space.
    return "<item name=\"main\" version=\"" + version + "\" link=\"" + link + "\"" + extra + "/>\n";
}

struct DocumentCase
{
    const char* name;
    QByteArray document;
    const char* localVersion;
    std::optional<QStringList> offers; // none: the document is unusable
};

std::ostream& operator<<(std::ostream& out, const DocumentCase& c)
{
    // Lets gtest print a case by its name instead of by its bytes.
    return out << c.name;
}

const QString kLink = QStringLiteral("https://dl.example.org/b.tar.gz");
// Builds each expected offer as "version link" with the default link, the same shape offers()
// produces.
QStringList offered(std::initializer_list<const char*> versions)
{
    QStringList list;
    for (const char* v : versions)
        list << QString::fromLatin1(v) + u' ' + kLink;
    return list;
}

const DocumentCase kDocumentCases[] = {
    {"newer", wrap(item("1.0.1")), "1.0.0", offered({"1.0.1"})},
    {"same", wrap(item("1.0.0")), "1.0.0", QStringList()},
    {"older", wrap(item("0.9.9")), "1.0.0", QStringList()},
    {"numbers compare as numbers", wrap(item("2.10")), "2.9", offered({"2.10"})},
    {"not as text", wrap(item("2.9")), "2.10", QStringList()},
    {"leading zeros are the same number", wrap(item("2.09")), "2.9", QStringList()},
    {"missing numbers count as zero", wrap(item("1.2.0.0")), "1.2", QStringList()},
    {"a further number is newer", wrap(item("1.2.0.1")), "1.2", offered({"1.2.0.1"})},
    {"newer ones offered in document order", wrap(item("1.1") + item("0.5") + item("3")), "1.0",
     offered({"1.1", "3"})},
    {"another part's item", wrap("<item name=\"notifier\" version=\"9\" link=\"https://a.example/\"/>"),
     "1.0", QStringList()},
    {"unknown elements and attributes ignored",
     wrap("<news>hi<item name=\"main\" version=\"9\" link=\"https://x.example/\"/></news>" +
          item("2", "https://dl.example.org/b.tar.gz", " colour=\"red\"")),
     "1.0", offered({"2"})},
    // Versions that are not versions.
    {"version with a letter", wrap(item("1.1a")), "1.0", QStringList()},
    {"version with a sign", wrap(item("1.-2")), "1.0", QStringList()},
    {"version with a blank", wrap(item(" 1.1")), "1.0", QStringList()},
    {"version with an empty part", wrap(item("1..2")), "1.0", QStringList()},
    {"version ending in a dot", wrap(item("1.1.")), "1.0", QStringList()},
    {"version too long a number", wrap(item("99999999999999999999")), "1.0", QStringList()},
    {"version of ten digits", wrap(item("1000000000")), "1.0", QStringList()},
    {"version of nine numbers", wrap(item("1.1.1.1.1.1.1.1.1")), "1.0", QStringList()},
    {"version in hex", wrap(item("0x10")), "1.0", QStringList()},
    {"largest version accepted", wrap(item("999999999.1.1.1.1.1.1.1")), "1.0",
     offered({"999999999.1.1.1.1.1.1.1"})},
    {"installed version unreadable", wrap(item("9")), "dev", QStringList()},
    // Links that must never reach the browser.
    {"file link", wrap(item("2", "file:///etc/passwd")), "1.0", QStringList()},
    {"script link", wrap(item("2", "javascript:alert(1)")), "1.0", QStringList()},
    {"ftp link", wrap(item("2", "ftp://dl.example.org/b")), "1.0", QStringList()},
    {"link without a host", wrap(item("2", "https:///b")), "1.0", QStringList()},
    {"link with only a port", wrap(item("2", "https://:443/b")), "1.0", QStringList()},
    {"link with one slash", wrap(item("2", "https:/dl.example.org/b")), "1.0", QStringList()},
    {"link with a blank", wrap(item("2", "https://dl.example.org/a b")), "1.0", QStringList()},
    {"link with a line break", wrap(item("2", "https://dl.example.org/a&#10;b")), "1.0", QStringList()},
    {"link with a non-ASCII letter", wrap(item("2", "https://dl.example.org/下载")), "1.0", QStringList()},
    {"scheme in capitals", wrap(item("2", "HTTPS://DL.EXAMPLE.ORG/X")), "1.0",
     QStringList{QStringLiteral("2 HTTPS://DL.EXAMPLE.ORG/X")}},
    {"plain http", wrap(item("2", "http://dl.example.org/b")), "1.0",
     QStringList{QStringLiteral("2 http://dl.example.org/b")}},
    // Missing or oversized fields leave that item out, not the others.
    {"item without a name", wrap("<item version=\"2\" link=\"https://a.example/\"/>" + item("3")), "1.0",
     offered({"3"})},
    {"item without a version", wrap("<item name=\"main\" link=\"https://a.example/\"/>" + item("3")), "1.0",
     offered({"3"})},
    {"item without a link", wrap("<item name=\"main\" version=\"2\"/>" + item("3")), "1.0", offered({"3"})},
    {"item with an empty link", wrap(item("2", "") + item("3")), "1.0", offered({"3"})},
    {"item with a long show name",
     wrap(item("2", kLink.toUtf8(), " showname=\"" + QByteArray(257, 'x') + "\"") + item("3")), "1.0",
     offered({"3"})},
    {"item with a long caption",
     wrap("<item name=\"main\" version=\"2\" link=\"https://a.example/\"><caption>" + QByteArray(4097, 'x') +
          "</caption></item>" + item("3")),
     "1.0", offered({"3"})},
    {"item with a bad mode", wrap(item("2", kLink.toUtf8(), " mode=\"2\"") + item("3")), "1.0",
     offered({"3"})},
    {"item with a bad link method", wrap(item("2", kLink.toUtf8(), " linkmethod=\"-1\"") + item("3")), "1.0",
     offered({"3"})},
    {"item nested too deep is not an item", wrap("<group>" + item("2") + "</group>"), "1.0", QStringList()},
    {"no items", wrap(""), "1.0", QStringList()},
    // Documents that cannot be used at all.
    {"empty", QByteArray(), "1.0", std::nullopt},
    {"cut off", wrap(item("2")).left(70), "1.0", std::nullopt},
    {"unclosed root", "<update>" + item("2"), "1.0", std::nullopt},
    {"another root", "<updates>" + item("2") + "</updates>", "1.0", std::nullopt},
    {"an error page", "<html><body><h1>502 Bad Gateway</h1></body></html>", "1.0", std::nullopt},
    {"plain text", "version=2\nlink=https://a.example/\n", "1.0", std::nullopt},
    {"binary", QByteArray("\x00\xff\xfe\x01\x80<update>", 13), "1.0", std::nullopt},
    {"two roots", wrap(item("2")) + "<update/>", "1.0", std::nullopt},
    {"undeclared entity", wrap(item("2", "https://a.example/&evil;")), "1.0", std::nullopt},
    {"document type with entities",
     "<!DOCTYPE update [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
     "<update><item name=\"main\" version=\"2\" "
     "link=\"https://a.example/\"><caption>&b;&b;</caption></item></update>",
     "1.0", std::nullopt},
    {"external entity", "<!DOCTYPE update SYSTEM \"file:///etc/passwd\"><update>" + item("2") + "</update>",
     "1.0", std::nullopt},
    {"unknown encoding", "<?xml version=\"1.0\" encoding=\"GBK\"?><update>" + item("2") + "</update>", "1.0",
     std::nullopt},
};

class UpdateDocumentTest : public ::testing::TestWithParam<DocumentCase>
{
};

} // namespace

TEST_P(UpdateDocumentTest, OffersExactlyTheNewerUsableItems)
{
    // Both sides must agree on usable versus unusable before the lists are compared; the ASSERT
    // keeps an empty optional from being dereferenced.
    const DocumentCase& c = GetParam();
    // Only the installed version changes from case to case; the configured name stays "main".
    const LocalConfig local(QString::fromLatin1(c.localVersion));
    const Parsed parsed(parse(c.document, local));
    ASSERT_EQ(parsed.offers().has_value(), c.offers.has_value());
    if (c.offers) {
        EXPECT_EQ(*parsed.offers(), *c.offers);
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, UpdateDocumentTest, ::testing::ValuesIn(kDocumentCases),
                         [](const ::testing::TestParamInfo<DocumentCase>& testParam) {
                             // gtest test names allow only letters, digits and underscores, so
                             // every other character becomes '_'; for example, "file link" becomes
                             // file_link.
                             std::string name;
                             for (const char* p = testParam.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(UpdateInfoTest, FillsEveryFieldOfAnOffer)
{
    const LocalConfig local(QStringLiteral("1.0.0"));
    // Every attribute the reader knows is set once, to check which field of the record each one
    // fills.
    const QByteArray document =
        wrap("<item name=\"main\" version=\"1.2.0\" showname=\"新版主程序\" "
             "link=\"https://dl.example.org/brivano-1.2.0.tar.gz\" file=\"brivano-1.2.0.tar.gz\" "
             "path=\"linux/x64\" linkmethod=\"3\" mode=\"1\">"
             "<caption>修正了闰月 &amp; 😀</caption><caption>第二行</caption></item>");
    const Parsed parsed(parse(document, local));
    ASSERT_NE(parsed.result, nullptr);
    ASSERT_EQ(parsed.result->itemscount, 1);
    const tnoticeItem& i = parsed.result->pitems[0];
    EXPECT_EQ(text16(i.pitemname), QStringLiteral("main"));
    EXPECT_EQ(text16(i.pversionNew), QStringLiteral("1.2.0"));
    EXPECT_EQ(text16(i.pversionLocal), QStringLiteral("1.0.0"));
    EXPECT_EQ(text16(i.pfilename), QStringLiteral("brivano-1.2.0.tar.gz"));
    EXPECT_EQ(text16(i.pfileRelativePath), QStringLiteral("linux/x64"));
    EXPECT_EQ(text16(i.pfilelink), QStringLiteral("https://dl.example.org/brivano-1.2.0.tar.gz"));
    EXPECT_EQ(i.linkmethod, 3);
    // The two captions are joined with nothing between them, and &amp; is decoded; the emoji
    // checks a character that takes two UTF-16 units.
    EXPECT_EQ(text16(i.pcaption), QStringLiteral("修正了闰月 & 😀第二行"));
    EXPECT_EQ(text16(i.pshowname), QStringLiteral("新版主程序"));
    EXPECT_EQ(i.versionCompareMode, 1);
    // A flat item yields no sub-items: a count of 0 and a null pointer.
    EXPECT_EQ(i.subitemscount, 0);
    EXPECT_EQ(i.psubitems, nullptr);
}

TEST(UpdateInfoTest, OptionalFieldsReadAsEmptyAndTheInstalledName)
{
    const LocalConfig local(QStringLiteral("1.0"));
    const Parsed parsed(parse(wrap(item("2")), local));
    ASSERT_NE(parsed.result, nullptr);
    ASSERT_EQ(parsed.result->itemscount, 1);
    const tnoticeItem& i = parsed.result->pitems[0];
    // With no showname attribute, the offer carries the show name of the configured item.
    EXPECT_EQ(text16(i.pshowname), QStringLiteral("主程序"));
    for (const orv_char16* empty : {i.pfilename, i.pfileRelativePath, i.pcaption})
        EXPECT_EQ(text16(empty), QString());
    EXPECT_EQ(i.linkmethod, 0);
    EXPECT_EQ(i.versionCompareMode, 0);
}

TEST(UpdateInfoTest, ReadsADocumentInUtf16)
{
    const QString document =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><update><item name=\"main\" "
                       "version=\"2\" showname=\"生日\" link=\"https://a.example/\"/></update>");
    QByteArray bytes("\xff\xfe", 2); // little-endian with its mark, as the host writes it
    // Two bytes per UTF-16 unit, because size() counts units.
    bytes.append(reinterpret_cast<const char*>(document.utf16()), document.size() * 2);
    const LocalConfig local(QStringLiteral("1"));
    const Parsed parsed(parse(bytes, local));
    ASSERT_NE(parsed.result, nullptr);
    ASSERT_EQ(parsed.result->itemscount, 1);
    EXPECT_EQ(text16(parsed.result->pitems[0].pshowname), QStringLiteral("生日"));
}

TEST(UpdateInfoTest, AHugeNumberOfItemsOffersTheFirstSixteen)
{
    QByteArray items;
    // 10,000 items, all newer than 1 and each different: 2.1, 2.2 and so on. The result keeps the
    // first ORV_UPDATE_MAX_OFFERED of them in document order, so index 15 is 2.16.
    for (int n = 1; n <= 10000; ++n)
        items +=
            "<item name=\"main\" version=\"2." + QByteArray::number(n) + "\" link=\"https://a.example/\"/>";
    const QByteArray document = wrap(items);
    // Makes sure the limit under test is the item cap, not the document size limit.
    ASSERT_LT(document.size(), ORV_UPDATE_MAX_DOCUMENT);
    const LocalConfig local(QStringLiteral("1"));
    const Parsed parsed(parse(document, local));
    ASSERT_NE(parsed.result, nullptr);
    ASSERT_EQ(parsed.result->itemscount, ORV_UPDATE_MAX_OFFERED);
    EXPECT_EQ(text16(parsed.result->pitems[15].pversionNew), QStringLiteral("2.16"));
}

TEST(UpdateInfoTest, ADocumentOverOneMebibyteIsRefusedWhole)
{
    const LocalConfig local(QStringLiteral("1"));
    const QByteArray head = "<update>" + item("2") + "<!--";
    const QByteArray tail = "--></update>";
    // A comment padded with x brings the document to exactly ORV_UPDATE_MAX_DOCUMENT bytes,
    // leaving the one item before it as the only content.
    QByteArray document = head + QByteArray(ORV_UPDATE_MAX_DOCUMENT - head.size() - tail.size(), 'x') + tail;
    ASSERT_EQ(document.size(), ORV_UPDATE_MAX_DOCUMENT);
    {
        const Parsed parsed(parse(document, local));
        EXPECT_EQ(parsed.offers(), offered({"2"})) << "exactly the limit is still read";
    }
    // One more x at the start of the padding puts the document one byte over the limit; the whole
    // document must then be refused, not cut short.
    document.insert(head.size(), 'x');
    const Parsed parsed(parse(document, local));
    EXPECT_FALSE(parsed.offers().has_value());
}

TEST(UpdateInfoTest, AMissingOrBrokenConfigurationOffersNothing)
{
    const QByteArray document = wrap(item("2"));
    const int32_t size = static_cast<int32_t>(document.size());
    // A null configuration or a null document returns null, whatever the size.
    EXPECT_EQ(ParseAppUpdateInfo(document.constData(), size, nullptr), nullptr);
    EXPECT_EQ(ParseAppUpdateInfo(nullptr, size, nullptr), nullptr);
    LocalConfig local(QStringLiteral("1"));
    // A negative size is refused even with a valid document and configuration.
    EXPECT_EQ(ParseAppUpdateInfo(document.constData(), -1, &local.cfg), nullptr);
    // A count of zero, a negative count and an overlarge count each make the configuration
    // unusable.
    for (const int32_t count : {0, -1, 100000}) {
        local.cfg.itemcount = count;
        EXPECT_EQ(ParseAppUpdateInfo(document.constData(), size, &local.cfg), nullptr) << count;
    }
    local.cfg.itemcount = 1;
    // A configured item with no version: the document still parses but offers nothing.
    local.item.pversiondata = nullptr;
    const Parsed parsed(parse(document, local));
    EXPECT_EQ(parsed.offers(), QStringList()) << "a part without a version is never older";
    // ParseAppUpdateInfo_free is given null here, as Parsed's destructor also does with a null
    // result.
    ParseAppUpdateInfo_free(nullptr);
}

TEST(UpdateInfoTest, RecordsHaveTheHostPointerLayout)
{
    // The records are checked in pointer-sized slots: tnoticeItems is two slots, and pcaption,
    // pshowname and psubitems sit in slots 7, 8 and 10. Reordering or retyping a field would move
    // these offsets and fail the test.
    EXPECT_EQ(sizeof(tnoticeItems), 2 * sizeof(void*));
    EXPECT_EQ(offsetof(tnoticeItem, pcaption), 7 * sizeof(void*));
    EXPECT_EQ(offsetof(tnoticeItem, pshowname), 8 * sizeof(void*));
    EXPECT_EQ(offsetof(tnoticeItem, psubitems), 10 * sizeof(void*));
    EXPECT_EQ(offsetof(tnoticeCFGItem, versionCompareMode), 3 * sizeof(void*));
    EXPECT_EQ(offsetof(tnoticeCFG, pitems), sizeof(void*));
}
