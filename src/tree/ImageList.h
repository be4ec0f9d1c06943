// A small list of icons of one logical size, indexed like the image lists
// of the catalogue's tree nodes.
#pragma once

#include <QIcon>
#include <QList>
#include <QSize>

class ImageList
{
public:
    explicit ImageList(QSize size = QSize(16, 16)) : m_size(size) {}

    void add(const QIcon &icon) { m_icons.append(icon); }
    // A null icon for an index outside the list: a catalogue may name an
    // image the list does not have, and the node is then shown without one.
    const QIcon &icon(int index) const;
    int iconCount() const { return int(m_icons.size()); }
    QSize iconSize() const { return m_size; }

private:
    QSize m_size;
    QList<QIcon> m_icons;
};

// The images of the tree nodes, drawn as vectors so that they stay sharp at
// any scale: 0 folder collapsed, 1 folder expanded, 2 standard in a result
// tree, 3 page hit, then images that catalogue nodes may name: 4 standard
// (a catalogue's book), 5 category, 6 standard series, 7 appendix or
// explanation.
ImageList makeTreeImageList();

// The tree images by their fixed use.
enum TreeImage {
    kImageFolderClosed = 0,
    kImageFolderOpen = 1,
    kImageResultBook = 2,
    kImagePageHit = 3,
};
