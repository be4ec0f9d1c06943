// The limits on the HTML pages of an installation (the start page, the help
// pages). Qt lays out nested tables in time that doubles with each level,
// and its documents read any file a page names; so a page is checked before
// Qt sees it, and its resources come only from its own folder, in bounded
// size.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

class QEvent;
class QTextEdit;
class QUrl;

// The most bytes one page, style sheet or image may have.
constexpr qint64 kMaxPageResourceBytes = 4 * 1024 * 1024;

// True when Qt may lay the page out as it is: not too long, tables not
// nested too deep, elements not nested too deep.
bool htmlWithinLimits(const QString &html);

// The page as it may be shown: itself when within the limits, else a notice
// followed by the page's text without its markup, escaped.
QString limitedHtml(const QString &html);

// The text of a page without its markup (tags dropped, the common entities
// read), at most a bounded length.
QString htmlText(const QString &html);

// The bytes of the regular file at path when it lies inside root (after
// links are followed) and has at most maxBytes; nothing otherwise (a
// device, a folder, a link out, a path that climbs out with "..").
std::optional<QByteArray> readFileInside(const QString &root, const QString &path,
                                         qint64 maxBytes = kMaxPageResourceBytes);

// The memory all decoded images of one page may take together: many
// images each within the limit of one still add up to gigabytes. A browser
// starts a new budget with each page; an image that no longer fits is a
// grey frame.
class ImageBudget
{
public:
    static constexpr qint64 kPageBytes = qint64(256) * 1024 * 1024;

    void startPage() { m_spent = 0; }
    // Takes bytes from the budget when they fit; false (nothing taken) otherwise.
    bool take(qint64 bytes);
    qint64 spent() const { return m_spent; }

private:
    qint64 m_spent = 0;
};

// A loaded resource as a QTextDocument wants it (type is a
// QTextDocument::ResourceType): pages decoded and limited, images decoded
// within a bounded allocation, SVG images only without references outside
// themselves. A value of the right kind when bytes is empty
// (for an image a small grey frame), so that the document never goes and
// reads the file itself.
// Images are paid from budget when one is given.
QVariant pageResource(int type, const std::optional<QByteArray> &bytes,
                      ImageBudget *budget = nullptr);

// The bytes a data: URL carries (base64 or percent-encoded); nothing for any
// other URL. The pages read their data: images through this and
// pageResource, as Qt would decode an SVG in one and let it read files.
std::optional<QByteArray> dataUrlBytes(const QUrl &url);

// A page's title attributes become tool tips, which Qt reads as HTML: for
// a tool tip event on the page's viewport, shows the tip as plain text and
// returns true; false for any other event.
bool showPlainToolTip(QTextEdit *page, QEvent *event);

// The notice shown in place of a page or resource that was refused.
QString refusedPage(const QUrl &url);
