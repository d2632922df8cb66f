// libFuzzer entry for the registry hive text reader: the input is a hive file as found on
// disk. Whatever the reader accepts, the writer must write back in a form the reader reads
// to the same keys and values, or a rewrite of the hive would lose settings.
#include "platform/RegistryText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool sameValues(const RegistryKeyData& a, const RegistryKeyData& b)
{
    if (a.path != b.path || a.values.size() != b.values.size())
        return false;
    for (qsizetype i = 0; i < a.values.size(); ++i) {
        const RegistryValue& x = a.values[i];
        const RegistryValue& y = b.values[i];
        if (x.name != y.name || x.type != y.type || x.data != y.data)
            return false;
    }
    return true;
}

bool sameData(const RegistryData& a, const RegistryData& b)
{
    if (a.keys.size() != b.keys.size())
        return false;
    for (qsizetype i = 0; i < a.keys.size(); ++i) {
        if (!sameValues(a.keys[i], b.keys[i]))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    RegistryData parsed;
    if (!RegistryText::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &parsed))
        return 0;
    const QByteArray written = RegistryText::format(parsed);
    RegistryData reread;
    if (!RegistryText::parse(written, &reread) || !sameData(parsed, reread))
        std::abort();
    return 0;
}
