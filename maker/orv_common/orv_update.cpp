// The update document comes off the network: a server taken over, a captive portal or a
// cut connection can hand us anything. Whatever arrives, the parser answers with a list of
// well-formed offers or with nothing, never reads outside the bytes given, and never lets
// a document make it expand entities or allocate without bound.

#include "maker/orv_common/orv_update.h"

#include "maker/orv_common/UpdateVersion.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <expat.h>
#include <initializer_list>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The record layouts are shared with C callers through the header. These checks pin the 16-bit
// text unit and the pointer-sized slots before pfilelink, linkmethod and pitems, so a reordered or
// resized field stops the build instead of shifting what the caller reads.
static_assert(sizeof(orv_char16) == 2);
static_assert(offsetof(tnoticeItem, pfilelink) == 5 * sizeof(void*));
static_assert(offsetof(tnoticeItem, linkmethod) == 6 * sizeof(void*));
static_assert(offsetof(tnoticeItems, pitems) == sizeof(void*));

namespace {

// An over-long attribute or caption makes its whole item unusable rather than truncated. A
// configuration text beyond kMaxConfigText drops that configuration entry. More than
// kMaxConfigItems entries refuses the call.
constexpr int32_t kMaxConfigItems = 64;
constexpr size_t kMaxConfigText = 4096;  // UTF-16 units, the terminating NUL not counted
constexpr size_t kMaxShortText = 256;    // name, version, show name, file name, path (bytes)
constexpr size_t kMaxLinkText = 2048;    // bytes
constexpr size_t kMaxCaptionText = 4096; // bytes

// An installed part with its texts copied and its version already parsed; readConfig keeps only
// entries where both succeed.
struct LocalItem
{
    std::u16string name;
    std::u16string showName;
    std::u16string versionText;
    UpdateVersion version;
};

// One offer held in owned UTF-16 strings while parsing runs; buildResult turns the finished list
// into the caller's C records.
struct Offer
{
    std::u16string itemName;
    std::u16string versionNew;
    std::u16string versionLocal;
    std::u16string fileName;
    std::u16string relativePath;
    std::u16string link;
    int32_t linkMethod = 0;
    std::u16string caption;
    std::u16string showName;
    int32_t compareMode = 0;
};

// Expat hands over valid UTF-8; a broken sequence still becomes U+FFFD rather than a guess.
std::u16string utf16Of(std::string_view utf8)
{
    std::u16string out;
    // UTF-16 never needs more units than UTF-8 has bytes: a 1 to 3 byte sequence yields one unit,
    // a 4-byte sequence two.
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        size_t length = 1;
        char32_t code = 0xFFFD;
        if (lead < 0x80) {
            code = lead;
        } else {
            // The lead byte fixes the sequence length and its value bits; min is the smallest code
            // point that genuinely needs that length.
            char32_t min = 0;
            if ((lead & 0xE0) == 0xC0) {
                length = 2;
                code = lead & 0x1F;
                min = 0x80;
            } else if ((lead & 0xF0) == 0xE0) {
                length = 3;
                code = lead & 0x0F;
                min = 0x800;
            } else if ((lead & 0xF8) == 0xF0) {
                length = 4;
                code = lead & 0x07;
                min = 0x10000;
            } else {
                // A continuation byte (10xxxxxx) or a byte from 0xF8 up cannot start a sequence.
                length = 0;
            }
            // The whole sequence must lie inside the given bytes before any continuation byte is
            // read.
            bool good = length != 0 && i + length <= utf8.size();
            for (size_t k = 1; good && k < length; ++k) {
                const auto next = static_cast<unsigned char>(utf8[i + k]);
                good = (next & 0xC0) == 0x80;
                code = (code << 6) | (next & 0x3F);
            }
            // Overlong forms (C0 80 decodes to 0, below min 0x80), values past U+10FFFF and
            // surrogate halves all become U+FFFD. Only the lead byte is consumed, so the bytes
            // after it are decoded on their own.
            if (!good || code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
                code = 0xFFFD;
                length = 1;
            }
        }
        // A code point above U+FFFF becomes a surrogate pair. For U+1F600: 0xF600 remains, high
        // unit 0xD800 + 0x3D = 0xD83D, low unit 0xDC00 + 0x200 = 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
    return out;
}

// The caller's text up to its NUL, or false when there is none within the limit.
bool readConfigText(const orv_char16* text, std::u16string& out)
{
    // A null text makes readConfig skip the entry.
    if (!text)
        return false;
    size_t n = 0;
    // The scan reads at most kMaxConfigText + 1 units. A text of exactly 4096 units is accepted;
    // 4097 or more is refused.
    while (n <= kMaxConfigText && text[n] != 0)
        ++n;
    if (n > kMaxConfigText)
        return false;
    out.assign(text, n);
    return true;
}

// Every unit from 0x80 up becomes 0x7f rather than being narrowed. A plain cast of U+0131 would
// otherwise turn into the ASCII digit '1' inside a version.
std::string asciiOf(const std::u16string& text)
{
    std::string out;
    for (const char16_t c : text)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '\x7f');
    return out;
}

// Only the text is folded to lower case, and only for ASCII, so prefix must already be lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// Only a web address may reach the browser: http or https, a host, printable ASCII only
// (no blank, no control character that could split or disguise it).
bool isWebLink(std::string_view link)
{
    // Length and byte checks run before the scheme is looked at. Any blank, control or non-ASCII
    // byte refuses the link.
    if (link.empty() || link.size() > kMaxLinkText)
        return false;
    for (const char c : link) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f)
            return false;
    }
    size_t rest = 0;
    if (startsWithNoCase(link, "https://"))
        rest = 8;
    else if (startsWithNoCase(link, "http://"))
        rest = 7;
    else
        return false;
    // The authority runs up to the first '/', '?' or '#', or to the end of the link.
    const size_t hostEnd = link.find_first_of("/?#", rest);
    const std::string_view authority =
        link.substr(rest, hostEnd == std::string_view::npos ? link.npos : hostEnd - rest);
    const size_t at = authority.rfind('@');
    const std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
    return !host.empty() && host.front() != ':';
}

// A small non-negative integer attribute; absent means 0.
bool readSmallNumber(const char* text, int32_t limit, int32_t& out)
{
    out = 0;
    if (!text)
        return true;
    if (!*text)
        return false;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        out = out * 10 + (*p - '0');
        if (out > limit)
            return false;
    }
    return true;
}

// Wraps one Expat parse. Static callbacks recover the reader from the parser's user data and
// forward to members. The root at depth 1 must be "update". Each "item" at depth 2 fills m_item,
// and a "caption" at depth 3 inside an item collects text. Other elements are counted for depth
// and otherwise ignored.
class DocumentReader
{
public:
    explicit DocumentReader(std::vector<LocalItem> local) : m_local(std::move(local)) {}

    // False when the document as a whole cannot be used.
    bool read(const char* data, int32_t size)
    {
        XML_Parser parser = XML_ParserCreate(nullptr);
        if (!parser)
            throw std::bad_alloc();
        // The handle is kept so that refuse(), running inside a callback, can stop this parser.
        m_parser = parser;
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, &DocumentReader::onStart, &DocumentReader::onEnd);
        XML_SetCharacterDataHandler(parser, &DocumentReader::onText);
        // No document type: nothing to expand, nothing to fetch.
        XML_SetStartDoctypeDeclHandler(parser, &DocumentReader::onDoctype);
        XML_SetEntityDeclHandler(parser, &DocumentReader::onEntity);
        XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
        // The whole document goes in one final call, so a document cut off mid-element fails as
        // not well-formed.
        const XML_Status status = XML_Parse(parser, data, size, 1);
        XML_ParserFree(parser);
        m_parser = nullptr;
        // The status alone does not decide: a refused DOCTYPE or root also fails the read, and so
        // does a document with no root element.
        return status == XML_STATUS_OK && !m_refused && m_rootSeen;
    }

    // Moves the list out; call it once, after read.
    std::vector<Offer> takeOffers() { return std::move(m_offers); }

private:
    // Raw UTF-8 attribute values held while an item element is open. usable turns false on any
    // over-long or malformed value, and the item is then dropped at its end tag.
    struct PendingItem
    {
        std::string name, version, link, showName, file, path;
        int32_t linkMethod = 0;
        int32_t compareMode = 0;
        bool usable = true;
        std::string caption;
    };

    static void onStart(void* self, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<DocumentReader*>(self)->start(name, attributes);
    }
    static void onEnd(void* self, const XML_Char* name) { static_cast<DocumentReader*>(self)->end(name); }
    static void onText(void* self, const XML_Char* text, int length)
    {
        static_cast<DocumentReader*>(self)->text(text, length);
    }
    // Any DOCTYPE or entity declaration refuses the whole document, so no entity the document
    // defines can ever be expanded.
    static void onDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<DocumentReader*>(self)->refuse();
    }
    static void onEntity(void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                         const XML_Char*, const XML_Char*, const XML_Char*)
    {
        static_cast<DocumentReader*>(self)->refuse();
    }

    void refuse()
    {
        m_refused = true;
        // XML_FALSE makes the stop final rather than resumable.
        XML_StopParser(m_parser, XML_FALSE);
    }

    void start(const char* name, const char** attributes)
    {
        // Depth is counted for every element, known or not, so end() always balances it.
        ++m_depth;
        if (m_depth == 1) {
            // m_rootSeen is set even for a wrong root, but m_refused then fails read().
            if (std::strcmp(name, "update") != 0)
                refuse();
            m_rootSeen = true;
        } else if (m_depth == 2 && std::strcmp(name, "item") == 0) {
            // The reset keeps no value from the previous item. Items nested anywhere deeper than
            // depth 2 are ignored.
            m_item = PendingItem();
            m_inItem = true;
            readItemAttributes(attributes);
        } else if (m_depth == 3 && m_inItem && std::strcmp(name, "caption") == 0) {
            m_inCaption = true;
        }
    }

    void end(const char*)
    {
        // Depth is decremented only after these checks, so m_depth still names the level of the
        // element being closed.
        if (m_depth == 3)
            m_inCaption = false;
        if (m_depth == 2 && m_inItem) {
            m_inItem = false;
            offerIfNewer();
        }
        --m_depth;
    }

    void text(const char* text, int length)
    {
        // Expat may split character data into several calls. The pieces are appended, and text
        // outside a caption is ignored.
        if (!m_inCaption || !m_item.usable || length <= 0)
            return;
        // Example: 4000 bytes already held plus a 200-byte piece gives 4200, above 4096. The item
        // becomes unusable and later pieces are skipped.
        if (m_item.caption.size() + static_cast<size_t>(length) > kMaxCaptionText) {
            m_item.usable = false;
            return;
        }
        m_item.caption.append(text, static_cast<size_t>(length));
    }

    void readItemAttributes(const char** attributes)
    {
        const char* linkMethod = nullptr;
        const char* mode = nullptr;
        // Attributes arrive as name/value pairs ending at a null name; unknown names are skipped.
        for (const char** a = attributes; a[0] && a[1]; a += 2) {
            const std::string_view key = a[0];
            const char* value = a[1];
            std::string* target = nullptr;
            size_t limit = kMaxShortText;
            if (key == "name")
                target = &m_item.name;
            else if (key == "version")
                target = &m_item.version;
            else if (key == "link") {
                target = &m_item.link;
                limit = kMaxLinkText;
            } else if (key == "showname")
                target = &m_item.showName;
            else if (key == "file")
                target = &m_item.file;
            else if (key == "path")
                target = &m_item.path;
            else if (key == "linkmethod")
                linkMethod = value;
            else if (key == "mode")
                mode = value;
            if (!target)
                continue;
            // A value over its limit spoils the item instead of being cut. A 2049-byte link is one
            // example.
            if (std::strlen(value) > limit)
                m_item.usable = false;
            else
                target->assign(value);
        }
        // linkmethod may be 0 to 1000 and mode 0 or 1; an absent attribute means 0.
        if (!readSmallNumber(linkMethod, 1000, m_item.linkMethod) ||
            !readSmallNumber(mode, 1, m_item.compareMode))
            m_item.usable = false;
    }

    void offerIfNewer()
    {
        const PendingItem& item = m_item;
        // An item needs a name, a web link and a parseable version before any configured part is
        // compared.
        if (!item.usable || item.name.empty() || !isWebLink(item.link))
            return;
        const std::optional<UpdateVersion> version = UpdateVersion::parse(item.version);
        if (!version)
            return;
        // The name is compared exactly, unit by unit, with the configured UTF-16 name.
        const std::u16string name = utf16Of(item.name);
        for (const LocalItem& local : m_local) {
            // The first entry with the same name and a lower version wins. A same-named entry that
            // is not older is passed over in favour of later ones.
            if (local.name != name || !(local.version < *version))
                continue;
            // Once ORV_UPDATE_MAX_OFFERED offers exist, further newer items are dropped without
            // failing the document.
            if (m_offers.size() >= ORV_UPDATE_MAX_OFFERED)
                return;
            Offer offer;
            offer.itemName = name;
            offer.versionNew = utf16Of(item.version);
            offer.versionLocal = local.versionText;
            offer.fileName = utf16Of(item.file);
            offer.relativePath = utf16Of(item.path);
            offer.link = utf16Of(item.link);
            offer.linkMethod = item.linkMethod;
            offer.caption = utf16Of(item.caption);
            // An item without its own showname falls back to the configured show name.
            offer.showName = item.showName.empty() ? local.showName : utf16Of(item.showName);
            offer.compareMode = item.compareMode;
            m_offers.push_back(std::move(offer));
            return;
        }
    }

    std::vector<LocalItem> m_local;
    std::vector<Offer> m_offers;
    XML_Parser m_parser = nullptr;
    PendingItem m_item;
    int m_depth = 0;
    bool m_inItem = false;
    bool m_inCaption = false;
    bool m_rootSeen = false;
    bool m_refused = false;
};

// Skips, without failing, any entry with a missing or over-long name or version, an over-long show
// name, or an unreadable version. The remaining entries keep their order.
std::vector<LocalItem> readConfig(const tnoticeCFG& cfg)
{
    std::vector<LocalItem> local;
    for (int32_t i = 0; i < cfg.itemcount; ++i) {
        const tnoticeCFGItem& c = cfg.pitems[i];
        LocalItem item;
        std::u16string version;
        if (!readConfigText(c.itemname, item.name) || !readConfigText(c.pversiondata, item.versionText))
            continue;
        // A null show name is allowed and leaves showName empty.
        if (c.pshowname && !readConfigText(c.pshowname, item.showName))
            continue;
        const std::optional<UpdateVersion> parsed = UpdateVersion::parse(asciiOf(item.versionText));
        if (!parsed)
            continue; // an installed version we cannot read is never older than anything
        item.version = *parsed;
        local.push_back(std::move(item));
    }
    return local;
}

// Allocated with malloc because ParseAppUpdateInfo_free releases with std::free. An empty text
// still yields one NUL, so every field of a result is non-null. Failure throws.
orv_char16* copyText(const std::u16string& text)
{
    auto* copy = static_cast<orv_char16*>(std::malloc((text.size() + 1) * sizeof(orv_char16)));
    if (!copy)
        throw std::bad_alloc();
    std::memcpy(copy, text.data(), text.size() * sizeof(orv_char16));
    copy[text.size()] = 0;
    return copy;
}

// Fields that were never filled are still null from calloc, and freeing them does nothing.
void freeItem(tnoticeItem& item)
{
    for (orv_char16* text : {item.pitemname, item.pversionNew, item.pversionLocal, item.pfilename,
                             item.pfileRelativePath, item.pfilelink, item.pcaption, item.pshowname})
        std::free(text);
}

// Built into zeroed memory, so that a failure half-way leaves only what can be freed.
tnoticeItems* buildResult(const std::vector<Offer>& offers)
{
    auto* result = static_cast<tnoticeItems*>(std::calloc(1, sizeof(tnoticeItems)));
    if (!result)
        throw std::bad_alloc();
    if (offers.empty())
        return result; // read, and nothing newer
    try {
        result->pitems = static_cast<tnoticeItem*>(std::calloc(offers.size(), sizeof(tnoticeItem)));
        if (!result->pitems)
            throw std::bad_alloc();
        for (const Offer& offer : offers) {
            // itemscount grows before the texts are copied, so a failure partway through an item
            // still frees that item's earlier copies.
            tnoticeItem& item = result->pitems[result->itemscount++];
            item.linkmethod = offer.linkMethod;
            item.versionCompareMode = offer.compareMode;
            item.pitemname = copyText(offer.itemName);
            item.pversionNew = copyText(offer.versionNew);
            item.pversionLocal = copyText(offer.versionLocal);
            item.pfilename = copyText(offer.fileName);
            item.pfileRelativePath = copyText(offer.relativePath);
            item.pfilelink = copyText(offer.link);
            item.pcaption = copyText(offer.caption);
            item.pshowname = copyText(offer.showName);
        }
    } catch (...) {
        // Releases the partly built result, then lets the outer catch turn the failure into
        // nullptr.
        ParseAppUpdateInfo_free(result);
        throw;
    }
    return result;
}

} // namespace

// Checks the inputs, reads the configuration, parses, and builds the C result. A configuration
// whose entries are all skipped still returns an empty result for a usable document.
extern "C" ORV_API tnoticeItems* ParseAppUpdateInfo(const void* data, int32_t size, const tnoticeCFG* cfg)
{
    if (!data || size <= 0 || size > ORV_UPDATE_MAX_DOCUMENT || !cfg || !cfg->pitems || cfg->itemcount <= 0 ||
        cfg->itemcount > kMaxConfigItems)
        return nullptr;
    try {
        DocumentReader reader(readConfig(*cfg));
        if (!reader.read(static_cast<const char*>(data), size))
            return nullptr;
        return buildResult(reader.takeOffers());
    } catch (...) {
        return nullptr; // out of memory: nothing is offered, and nothing escapes into C
    }
}

extern "C" ORV_API void ParseAppUpdateInfo_free(tnoticeItems* items)
{
    if (!items)
        return;
    // itemscount counts only slots that were started, so unused calloc slots are never touched.
    for (int32_t i = 0; i < items->itemscount; ++i)
        freeItem(items->pitems[i]);
    std::free(items->pitems);
    std::free(items);
}
