/*
 * Sets the whole application's look through applyApplicationLook, in a fixed order: the resources
 * are registered, then the Fusion style, the font and a palette are set, and last the style sheet
 * is read from the resources. ensureFormResources registers the look and toolbar resources on its
 * first call only, so later calls do nothing. A style sheet that cannot be opened leaves the
 * application with an empty one.
 */
#include "forms/AppLook.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace
{

// Chinese text needs a font that has its glyphs; the setup installs the
// first one, the others are common on desktops that have it not.
QFont applicationFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Noto Sans SC"), QStringLiteral("Droid Sans Fallback"),
                      QStringLiteral("sans-serif")});
    font.setPixelSize(13);
    // The sans-serif hint gives Qt a fallback when none of the listed families is installed.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QPalette applicationPalette(const QPalette &base)
{
    QPalette palette = base;
    palette.setColor(QPalette::Window, QColor(0xee, 0xf2, 0xf7));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xf4, 0xf7, 0xfb));
    palette.setColor(QPalette::Highlight, QColor(0x2f, 0x6f, 0xb8));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(0xff, 0xfb, 0xe6));
    palette.setColor(QPalette::ToolTipText, QColor(0x20, 0x20, 0x20));
    return palette;
}

QString styleSheet()
{
    QFile file(QStringLiteral(":/pelk/look/pelk.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

void ensureFormResources()
{
    // The initialiser of a function-local static runs once, even when several threads call at the
    // same time, so Q_INIT_RESOURCE is never repeated.
    static const bool loaded = [] {
        Q_INIT_RESOURCE(look);
        Q_INIT_RESOURCE(toolbar);
        return true;
    }();
    (void)loaded;
}

void applyApplicationLook(QApplication &app)
{
    ensureFormResources();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setFont(applicationFont());
    // The palette is read after setStyle, so standardPalette is Fusion's and not the previous
    // style's.
    QApplication::setPalette(applicationPalette(QApplication::style()->standardPalette()));
    app.setStyleSheet(styleSheet());
}
