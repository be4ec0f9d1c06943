#include "platform/Gbk.h"

#include <cerrno>
#include <iconv.h>
#include <memory>

namespace
{

struct IconvCloser {
    void operator()(void *cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

// Length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
size_t utf8SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// Converts with iconv; an input character that cannot be converted is
// replaced by `replacement` and stepped over (one byte, or one whole
// character when the input is UTF-8).
QByteArray convert(const char *to, const char *from, const QByteArray &in,
                   const QByteArray &replacement, bool utf8Input)
{
    IconvHandle cd(iconv_open(to, from));
    if (cd.get() == reinterpret_cast<void *>(-1))
        return {};
    QByteArray out;
    out.resize(in.size() * 4 + 16);
    char *inPtr = const_cast<char *>(in.constData());
    size_t inLeft = size_t(in.size());
    char *outPtr = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        const size_t rc = iconv(static_cast<iconv_t>(cd.get()), &inPtr, &inLeft, &outPtr, &outLeft);
        if (rc != size_t(-1))
            break;
        if (errno == E2BIG) {
            const qsizetype used = outPtr - out.data();
            out.resize(out.size() * 2);
            outPtr = out.data() + used;
            outLeft = size_t(out.size() - used);
            continue;
        }
        // EILSEQ or EINVAL (a truncated sequence at the end): replace and go on.
        if (outLeft < size_t(replacement.size())) {
            const qsizetype used = outPtr - out.data();
            out.resize(out.size() * 2);
            outPtr = out.data() + used;
            outLeft = size_t(out.size() - used);
        }
        memcpy(outPtr, replacement.constData(), size_t(replacement.size()));
        outPtr += replacement.size();
        outLeft -= size_t(replacement.size());
        const size_t skip = utf8Input ? utf8SequenceLength((unsigned char)*inPtr) : 1;
        const size_t step = std::min(skip, inLeft);
        inPtr += step;
        inLeft -= step;
    }
    out.resize(outPtr - out.data());
    return out;
}

} // namespace

QString decodeGbk(const QByteArray &bytes)
{
    return QString::fromUtf8(convert("UTF-8", "GBK", bytes, QByteArray("\xEF\xBF\xBD"), false));
}

QByteArray encodeGbk(const QString &text)
{
    return convert("GBK", "UTF-8", text.toUtf8(), QByteArray("?"), true);
}
