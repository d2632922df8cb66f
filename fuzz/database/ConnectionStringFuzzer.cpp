// libFuzzer entry for the connection string reader: the string comes from the settings
// file, which anyone with the user's rights can edit. Reading it must not crash or hang, and
// a path or password read from it must be a part of it.
#include "common/database/TADOConnection.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const TADOConnection::Target t = TADOConnection::ParseConnectionString(text);
    if (!text.contains(t.path, Qt::CaseSensitive) || !text.contains(t.password, Qt::CaseSensitive))
        std::abort();
    return 0;
}
