#include "platform/DocumentSource.h"

#include <algorithm>
#include <cstring>

namespace
{

class MemorySource : public DocumentSource
{
public:
    explicit MemorySource(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    qint64 byteCount() const override { return m_bytes.size(); }

    qint64 readAt(qint64 offset, char *buffer, qint64 length) const override
    {
        if (offset < 0 || length < 0)
            throw DocumentSourceError("a read before the start of the document");
        const qint64 count = std::clamp<qint64>(m_bytes.size() - offset, 0, length);
        if (count > 0)
            std::memcpy(buffer, m_bytes.constData() + offset, size_t(count));
        return count;
    }

private:
    const QByteArray m_bytes;
};

} // namespace

SharedDocumentSource memorySource(const QByteArray &bytes)
{
    // A caller that writes to its buffer later detaches from ours; only raw
    // data that it owns must be copied now.
    QByteArray ours = bytes;
    if (!ours.data_ptr().d_ptr())
        ours = QByteArray(bytes.constData(), bytes.size());
    return std::make_shared<MemorySource>(std::move(ours));
}
