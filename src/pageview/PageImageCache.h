// The page images of every viewer in the process, least recently drawn
// dropped first, so that memory stays bounded however many viewers are
// open. Only the GUI thread uses it.
#pragma once

#include "pdf/PdfRenderParams.h"

#include <QHash>
#include <QImage>

class PageImageCache
{
public:
    static constexpr qint64 bound = 256ll << 20;

    static PageImageCache &instance();

    // A number of its own for each opened document: the images' key.
    static quint64 nextDocumentSerial();

    const QImage *find(quint64 document, const PdfRenderParams &params);
    // The image of the page at another scale that is closest to `params`.
    const QImage *nearest(quint64 document, const PdfRenderParams &params) const;
    void insert(quint64 document, const PdfRenderParams &params, const QImage &image);
    void removeDocument(quint64 document);

private:
    struct Key {
        quint64 document;
        PdfRenderParams params;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.document, key.params);
        }
    };
    struct Entry {
        QImage image;
        quint64 lastUse;
    };

    void remove(const Key &key);
    Key oldestExcept(const Key &kept) const;

    QHash<Key, Entry> m_entries;
    qint64 m_bytes = 0;
    quint64 m_clock = 0;
};
