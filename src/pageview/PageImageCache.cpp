/*
 * Holds one process-wide table from a document serial and render parameters to an image and a
 * last-use tick taken from a rising clock. find() refreshes the tick. insert() replaces any image
 * under the same key, adds its bytes, then evicts the entries used least recently, other than the
 * new one, until the total is within bound. nearest() serves a same-page image at another scale,
 * and removeDocument() drops every image of a closed document.
 */
#include "pageview/PageImageCache.h"

#include <cmath>

PageImageCache &PageImageCache::instance()
{
    static PageImageCache cache;
    return cache;
}

quint64 PageImageCache::nextDocumentSerial()
{
    // Starts at 0 and increments before returning, so the first serial is 1.
    static quint64 serial = 0;
    return ++serial;
}

const QImage *PageImageCache::find(quint64 document, const PdfRenderParams &params)
{
    const auto it = m_entries.find(Key{document, params});
    if (it == m_entries.end())
        return nullptr;
    it->lastUse = ++m_clock;
    return &it->image;
}

const QImage *PageImageCache::nearest(quint64 document, const PdfRenderParams &params) const
{
    const QImage *best = nullptr;
    double bestRatio = 0;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (it.key().document != document || it.key().params.page != params.page ||
            it->image.isNull())
            continue;
        // The distance between scales is measured as the absolute log ratio, so halving and
        // doubling count as equally far: 2 against 1 and 0.5 against 1 both give ln 2 ≈ 0.69.
        const double ratio = std::abs(std::log(it.key().params.scale / params.scale));
        if (!best || ratio < bestRatio) {
            best = &it->image;
            bestRatio = ratio;
        }
    }
    return best;
}

void PageImageCache::insert(quint64 document, const PdfRenderParams &params, const QImage &image)
{
    const Key key{document, params};
    remove(key);
    m_entries.insert(key, Entry{image, ++m_clock});
    m_bytes += image.sizeInBytes();
    // The new image is never evicted, so one image larger than bound stays alone in the cache.
    while (m_bytes > bound && m_entries.size() > 1)
        remove(oldestExcept(key));
}

void PageImageCache::removeDocument(quint64 document)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it.key().document == document) {
            m_bytes -= it->image.sizeInBytes();
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

void PageImageCache::remove(const Key &key)
{
    const auto it = m_entries.find(key);
    if (it != m_entries.end()) {
        m_bytes -= it->image.sizeInBytes();
        m_entries.erase(it);
    }
}

PageImageCache::Key PageImageCache::oldestExcept(const Key &kept) const
{
    Key oldest = kept;
    // Starts at the largest tick so any other entry is older. With only the kept key present, the
    // kept key comes back, which the size check in insert() rules out.
    quint64 oldestUse = ~quint64(0);
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        if (!(it.key() == kept) && it->lastUse < oldestUse) {
            oldest = it.key();
            oldestUse = it->lastUse;
        }
    return oldest;
}
