// The table of contents of a compiled help file: its sitemap (.hhc), an HTML
// page of nested lists whose items are <OBJECT type="text/sitemap"> with a
// "Name" and a "Local" parameter.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The deepest level of the contents kept; deeper topics are shown at this
// level. A tree view lays out and expands nested items recursively, so a
// contents list nested a hundred thousand levels deep would overflow the
// stack.
constexpr int kMaxHelpDepth = 32;

struct HelpTopic {
    int depth = 0; // 0 for the top level, 1 for its children, ...
    QString name;
    QString local; // page inside the help file, may carry "#anchor"; may be empty
};

// The topics in document order; a child follows its parent with a depth one
// greater, up to kMaxHelpDepth. Anything that is not a sitemap item is
// skipped.
QList<HelpTopic> parseHelpContents(const QString &sitemap);

// An HTML page of the help file as text: the charset its <meta> declares,
// else UTF-8 when valid, else GBK.
QString decodeHelpPage(const QByteArray &bytes);
