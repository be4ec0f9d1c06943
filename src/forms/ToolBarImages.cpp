/*
 * Maps tool-bar image indexes to icons built from SVG files in the form resources, one name table
 * per tool bar. Out-of-range indexes and empty names give a null icon. setButtonImage stores the
 * index on the action so that buttonImageIndex can read it back later.
 */
#include "forms/ToolBarImages.h"

#include "forms/AppLook.h"

#include <QAction>
#include <QVariant>

namespace
{

QIcon toolbarIcon(const char *name)
{
    // An empty name marks an unused slot and gives a null icon without touching the resources.
    if (!*name)
        return {};
    // The form resources are made available before the resource path is opened.
    ensureFormResources();
    return QIcon(QStringLiteral(":/pelk/toolbar/%1.svg").arg(QLatin1String(name)));
}

// smallToolImages keeps four images (4 to 7) that no button uses.
constexpr const char *smallImageNames[kSmallToolImageCount] = {
    "search",     "print",     "hand",    "select", "",     "",     "",        "",
    "fit-window", "fit-width", "first",   "prev",   "next", "last", "to-page", "help",
    "close-all",  "zoom-out",  "zoom-in", "copy",   "find", "back", "forward"};

// Entries 17 to 20 are the pressed variants; for example, index 17 gives hand-active.svg.
constexpr const char *largeImageNames[kLargeToolImageCount] = {"print",
                                                               "find",
                                                               "zoom-in",
                                                               "zoom-out",
                                                               "fit-window",
                                                               "fit-width",
                                                               "first",
                                                               "prev",
                                                               "next",
                                                               "last",
                                                               "to-page",
                                                               "hand",
                                                               "select",
                                                               "copy",
                                                               "search",
                                                               "help",
                                                               "about",
                                                               "hand-active",
                                                               "select-active",
                                                               "fit-window-active",
                                                               "fit-width-active"};

} // namespace

QIcon smallToolImages(int index)
{
    // Any index outside 0 to 22 gives a null icon rather than reading past the table.
    if (index < 0 || index >= kSmallToolImageCount)
        return {};
    return toolbarIcon(smallImageNames[index]);
}

QIcon largeToolImages(int index)
{
    if (index < 0 || index >= kLargeToolImageCount)
        return {};
    return toolbarIcon(largeImageNames[index]);
}

void setButtonImage(QAction *button, QIcon (*imageList)(int), int index)
{
    button->setIcon(imageList(index));
    // For example, setButtonImage(action, largeToolImages, 17) sets the hand-active icon and
    // stores 17 on the action.
    button->setProperty("imageIndex", index);
}

int buttonImageIndex(const QAction *button)
{
    // An action never given an image has no property, and this yields 0.
    return button->property("imageIndex").toInt();
}
