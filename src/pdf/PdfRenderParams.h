// What one rendered page image was made for. The same value is the key of
// the image cache and the test whether a finished image is still wanted:
// an image whose parameters differ from what the view would ask for now
// is stale.
#pragma once

#include <QHashFunctions>
#include <QMetaType>

struct PdfRenderParams {
    int page = -1;    // from 0
    double scale = 1; // logical pixels per point
    int rotation = 0; // clockwise, in degrees: 0, 90, 180 or 270
    double dpr = 1;   // device pixels per logical pixel

    friend bool operator==(const PdfRenderParams &, const PdfRenderParams &) = default;
};

inline size_t qHash(const PdfRenderParams &params, size_t seed = 0)
{
    return qHashMulti(seed, params.page, params.scale, params.rotation, params.dpr);
}

Q_DECLARE_METATYPE(PdfRenderParams)
