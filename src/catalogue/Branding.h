// The branding file fibr.dll beside the executable: enciphered GBK text of up
// to five items (title, application version, data version, link text, link
// URL), so that one executable can carry different titles without a rebuild.
#pragma once

#include "crypto/Des.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

class BrandingError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Cuts deciphered bytes into items: runs of bytes 1..32 separate items; an
// item that begins with '"' runs to the matching '"' ("" inside stands for
// one quote); a quote elsewhere is ordinary; GBK characters are stepped over
// whole. The text ends at the first zero byte.
QList<QByteArray> splitBrandingItems(const QByteArray &plain);

// The branding file holds five short texts; anything larger is refused
// before it is read.
inline constexpr qint64 kBrandingMaxSize = 64 * 1024;

// Reads, deciphers and cuts the branding file; every item decoded from GBK,
// all of them (a caller uses the first five). A missing or unreadable file
// throws BrandingError("Cannot open file <path>"); a file over
// kBrandingMaxSize throws BrandingError naming the file and its size.
QStringList readBrandingFile(const QString &path, const DesKey &key);

// The five texts the reader shows; an item the file lacks is empty.
struct BrandingTexts {
    QString title;
    QString appVersion;
    QString dataVersion;
    QString linkText;
    QString linkUrl;
};
BrandingTexts brandingTexts(const QStringList &items);
