#include "platform/Gbk.h"

#include <cerrno>
#include <iconv.h>

namespace {

// One converter per direction and thread: iconv_open costs far more than a short line.
class Converter
{
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts in; on a sequence that cannot be converted, skipLength(bytes) input bytes are
    // dropped and `replacement` is written instead.
    template <typename SkipLength>
    QByteArray run(const QByteArray& in, const QByteArray& replacement, int* replaced, SkipLength skipLength)
    {
        if (replaced)
            *replaced = 0;
        QByteArray out;
        if (m_cd == reinterpret_cast<iconv_t>(-1) || in.isEmpty())
            return out;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        out.resize(in.size() * 2 + 16);
        char* src = const_cast<char*>(in.constData());
        size_t srcLeft = size_t(in.size());
        char* dst = out.data();
        size_t dstLeft = size_t(out.size());
        while (srcLeft > 0) {
            if (iconv(m_cd, &src, &srcLeft, &dst, &dstLeft) != size_t(-1))
                break;
            if (errno == E2BIG) {
                const qsizetype used = dst - out.data();
                out.resize(out.size() * 2);
                dst = out.data() + used;
                dstLeft = size_t(out.size() - used);
                continue;
            }
            // EILSEQ or EINVAL (a sequence cut at the end): replace it and go on.
            size_t skip = skipLength(reinterpret_cast<const unsigned char*>(src), srcLeft);
            if (skip == 0 || skip > srcLeft)
                skip = 1;
            src += skip;
            srcLeft -= skip;
            if (dstLeft < size_t(replacement.size()) + 1) {
                const qsizetype used = dst - out.data();
                out.resize(out.size() * 2 + replacement.size());
                dst = out.data() + used;
                dstLeft = size_t(out.size() - used);
            }
            for (char c : replacement) {
                *dst++ = c;
                --dstLeft;
            }
            if (replaced)
                ++*replaced;
        }
        out.resize(dst - out.data());
        return out;
    }

private:
    iconv_t m_cd;
};

size_t utf8SequenceLength(const unsigned char* p, size_t left)
{
    size_t n = 1;
    if (p[0] >= 0xF0)
        n = 4;
    else if (p[0] >= 0xE0)
        n = 3;
    else if (p[0] >= 0xC0)
        n = 2;
    return n < left ? n : left;
}

size_t gbkSequenceLength(const unsigned char* p, size_t left)
{
    // A lead byte 0x81..0xFE starts a two-byte character, unless its second byte is plainly
    // not a trail byte; anything else is one bad byte.
    if (p[0] >= 0x81 && p[0] <= 0xFE && left >= 2 && p[1] >= 0x40 && p[1] != 0x7F && p[1] != 0xFF)
        return 2;
    return 1;
}

} // namespace

namespace Gbk {

QByteArray encode(const QString& text, int* replaced)
{
    thread_local Converter toGbk("CP936", "UTF-8");
    return toGbk.run(text.toUtf8(), QByteArray("?"), replaced, utf8SequenceLength);
}

QString decode(const QByteArray& bytes, int* replaced)
{
    thread_local Converter fromGbk("UTF-8", "CP936");
    return QString::fromUtf8(fromGbk.run(bytes, QByteArray("\xEF\xBF\xBD"), replaced, gbkSequenceLength));
}

} // namespace Gbk
