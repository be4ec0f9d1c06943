// Writes the items of the branding file fibr.dll as its reader cuts them:
// GBK text, one item a line, quoted where an item is empty, holds spaces or
// other separators, or begins with a double quote.
#pragma once

#include <QByteArray>
#include <QStringList>

// The plain (not yet enciphered) text. Throws ToolError naming an item that
// GBK cannot hold or that contains a NUL character.
QByteArray brandingPlainText(const QStringList &items);
