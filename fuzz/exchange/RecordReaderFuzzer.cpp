// libFuzzer entry for the record file reader: the first byte chooses ".ntd" or CSV and how
// many bytes each read of the device gives (so lines cross read boundaries), the rest is
// the file. Every record read must be a whole one: nothing may crash, hang or
// read outside its buffers, and the reader must end.
#include "common/dialogs/Dialogs.h"
#include "common/exchange/RecordFileReader.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class ChoppyBuffer : public QBuffer
{
public:
    qint64 step = 1;

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        return QBuffer::readData(data, qMin(maxSize, step));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static ScriptedDialogs dialogs; // answers the version message without a window
    dialogs.clear();
    const bool csv = (data[0] & 1) != 0;
    ChoppyBuffer buffer;
    buffer.step = 1 + (data[0] >> 1);
    buffer.setData(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    buffer.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    RecordFileReader reader;
    if (reader.open(&buffer, csv) != RecordFileReader::OpenResult::Ok)
        return 0;
    TPersonInfoRecord record;
    // Each record takes at least one line end or the end of the input.
    std::size_t records = 0;
    while (reader.next(record) == RecordFileReader::ReadResult::Record) {
        if (++records > size + 1)
            std::abort();
    }
    (void)reader.lastLine();
    return 0;
}
