// GBK (code page 936) is used only where a stored file is GBK: the branding file.
#pragma once

#include <QByteArray>
#include <QString>

// Decodes GBK bytes; bytes that are not valid GBK become U+FFFD.
QString decodeGbk(const QByteArray &bytes);

// Encodes text as GBK; characters GBK cannot hold become '?'.
QByteArray encodeGbk(const QString &text);
