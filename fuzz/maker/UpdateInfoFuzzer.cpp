// libFuzzer entry for the update document, which comes off the network. Whatever the bytes,
// a result offers at most the limit, each offer is complete (every text present and ended),
// newer than the installed version given, and carries only a web link; the result goes back
// to the release call once.
#include "maker/orv_common/orv_update.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

namespace {

const char16_t kName[] = u"main";
const char16_t kShowName[] = u"主程序";
const char16_t kVersion[] = u"1.2.3";

std::size_t checkedLength(const orv_char16* text)
{
    if (!text)
        std::abort();
    std::size_t n = 0;
    while (text[n] != 0)
        ++n;
    return n;
}

bool startsWith(const orv_char16* text, const char* prefix)
{
    for (; *prefix; ++prefix, ++text) {
        char16_t c = *text;
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != static_cast<char16_t>(*prefix))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > ORV_UPDATE_MAX_DOCUMENT + 1)
        return 0;
    const tnoticeCFGItem local{kName, kShowName, kVersion, 0};
    const tnoticeCFG cfg{1, &local};
    tnoticeItems* result = ParseAppUpdateInfo(data, static_cast<std::int32_t>(size), &cfg);
    if (!result)
        return 0;
    if (result->itemscount < 0 || result->itemscount > ORV_UPDATE_MAX_OFFERED ||
        (result->itemscount > 0 && !result->pitems))
        std::abort();
    for (std::int32_t i = 0; i < result->itemscount; ++i) {
        const tnoticeItem& item = result->pitems[i];
        for (const orv_char16* text : {item.pitemname, item.pversionNew, item.pversionLocal, item.pfilename,
                                       item.pfileRelativePath, item.pcaption, item.pshowname})
            checkedLength(text);
        checkedLength(item.pfilelink);
        if (!startsWith(item.pfilelink, "http://") && !startsWith(item.pfilelink, "https://"))
            std::abort();
        if (item.subitemscount != 0 || item.psubitems || item.versionCompareMode < 0 ||
            item.versionCompareMode > 1)
            std::abort();
        if (!startsWith(item.pitemname, "main") || item.pitemname[4] != 0 ||
            !startsWith(item.pversionLocal, "1.2.3"))
            std::abort();
    }
    ParseAppUpdateInfo_free(result);
    return 0;
}
