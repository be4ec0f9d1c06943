// SVG images of an installation's pages. Qt's SVG reader opens by itself
// every file an <image>, <use> or style sheet names (any path, "..", a
// device), so an SVG reaches it only rewritten without references outside
// the image itself.
#pragma once

#include <QByteArray>
#include <optional>

// True when Qt would read the bytes as an SVG image (plain or compressed).
bool isSvgImage(const QByteArray &bytes);

// The SVG rewritten without its external references: an href that is not a
// same-document "#fragment" or a data: URI of a PNG, JPEG or GIF image is
// dropped, as are style sheets and style attributes that import or name a
// url() elsewhere, the DTD, entity references and processing instructions.
// Nothing when the bytes are not well-formed XML or are compressed.
std::optional<QByteArray> svgWithoutExternalReferences(const QByteArray &svg);
