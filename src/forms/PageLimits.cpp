#include "forms/PageLimits.h"

#include "forms/SafeSvg.h"
#include "platform/ShownText.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QImage>
#include <QImageReader>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolTip>
#include <QUrl>

namespace
{

// Pages longer than this are shown as text.
constexpr qsizetype kMaxHtmlChars = 1024 * 1024;
// Eight levels of tables lay out in a few milliseconds; every level more
// doubles it.
constexpr int kMaxTableNesting = 8;
constexpr int kMaxElementNesting = 128;
// An image may take this many megabytes once decoded.
constexpr int kMaxImageMegabytes = 64;

// Elements that have no end tag, or whose end tag pages often leave out;
// they do not count towards the nesting.
bool isUncounted(const QString &name)
{
    static const QStringList names = {
        QStringLiteral("area"),  QStringLiteral("base"),     QStringLiteral("br"),
        QStringLiteral("col"),   QStringLiteral("colgroup"), QStringLiteral("dd"),
        QStringLiteral("dt"),    QStringLiteral("embed"),    QStringLiteral("hr"),
        QStringLiteral("img"),   QStringLiteral("input"),    QStringLiteral("li"),
        QStringLiteral("link"),  QStringLiteral("meta"),     QStringLiteral("option"),
        QStringLiteral("p"),     QStringLiteral("param"),    QStringLiteral("source"),
        QStringLiteral("tbody"), QStringLiteral("td"),       QStringLiteral("tfoot"),
        QStringLiteral("th"),    QStringLiteral("thead"),    QStringLiteral("tr"),
        QStringLiteral("wbr"),   QStringLiteral("html"),     QStringLiteral("head"),
        QStringLiteral("body"),  QStringLiteral("!doctype"), QStringLiteral("basefont")};
    return names.contains(name);
}

struct Tag {
    QString name; // lower case, without '/'
    bool closing = false;
    bool selfClosing = false;
};

// The tag that begins at html[at] == '<'; `end` is set past its '>'.
Tag readTag(const QString &html, qsizetype at, qsizetype &end)
{
    Tag tag;
    qsizetype i = at + 1;
    if (i < html.size() && html.at(i) == QLatin1Char('/')) {
        tag.closing = true;
        ++i;
    }
    const qsizetype nameBegin = i;
    while (i < html.size() && (html.at(i).isLetterOrNumber() || html.at(i) == QLatin1Char('!')))
        ++i;
    tag.name = html.mid(nameBegin, i - nameBegin).toLower();
    end = html.indexOf(QLatin1Char('>'), i);
    end = end < 0 ? html.size() : end + 1;
    tag.selfClosing = end >= 2 && html.at(end - 2) == QLatin1Char('/');
    return tag;
}

} // namespace

bool htmlWithinLimits(const QString &html)
{
    if (html.size() > kMaxHtmlChars)
        return false;
    int tables = 0;
    int elements = 0;
    qsizetype at = html.indexOf(QLatin1Char('<'));
    while (at >= 0) {
        qsizetype end = at + 1;
        if (QStringView(html).mid(at, 4) == QLatin1String("<!--")) {
            end = html.indexOf(QLatin1String("-->"), at);
            end = end < 0 ? html.size() : end + 3;
            at = html.indexOf(QLatin1Char('<'), end);
            continue;
        }
        const Tag tag = readTag(html, at, end);
        if (!tag.name.isEmpty() && !tag.selfClosing) {
            const int step = tag.closing ? -1 : 1;
            if (tag.name == QLatin1String("table"))
                tables = qMax(0, tables + step);
            else if (!isUncounted(tag.name))
                elements = qMax(0, elements + step);
            if (tables > kMaxTableNesting || elements > kMaxElementNesting)
                return false;
        }
        at = html.indexOf(QLatin1Char('<'), end);
    }
    return true;
}

QString htmlText(const QString &html)
{
    QString text;
    const QString page = html.left(kMaxHtmlChars);
    bool inTag = false;
    for (const QChar c : page) {
        if (c == QLatin1Char('<'))
            inTag = true;
        else if (c == QLatin1Char('>') && inTag)
            inTag = false;
        else if (!inTag)
            text += c;
    }
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

QString limitedHtml(const QString &html)
{
    if (htmlWithinLimits(html))
        return html;
    return QStringLiteral("<p><b>此页面过于复杂，无法按原样显示，以下仅显示其文字。</b></p><pre>") +
           htmlText(html).toHtmlEscaped() + QStringLiteral("</pre>");
}

std::optional<QByteArray> readFileInside(const QString &root, const QString &path, qint64 maxBytes)
{
    const QString rootDir = QFileInfo(root).canonicalFilePath();
    const QFileInfo file(path);
    // The canonical path has every link followed and every ".." taken away.
    const QString real = file.canonicalFilePath();
    if (rootDir.isEmpty() || real.isEmpty() || !real.startsWith(rootDir + QLatin1Char('/')))
        return std::nullopt;
    const QFileInfo target(real);
    if (!target.isFile() || target.size() > maxBytes)
        return std::nullopt;
    QFile input(real);
    if (!input.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A file that grows while it is read is still read no further.
    QByteArray bytes = input.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        return std::nullopt;
    return bytes;
}

namespace
{

QString decodePage(const QByteArray &bytes)
{
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(bytes);
}

// What stands for an image that is refused or cannot be read: a grey
// frame. Never a null image, since Qt then loads the name itself as a path
// relative to the current directory.
QImage missingImage()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(QColor(0xd0, 0xd0, 0xd0));
    for (int i = 0; i < 16; ++i)
        for (const QPoint at : {QPoint(i, 0), QPoint(i, 15), QPoint(0, i), QPoint(15, i)})
            image.setPixelColor(at, QColor(0x80, 0x80, 0x80));
    return image;
}

// The image, when its size as its header tells it fits the budget; the
// decoded image is paid for as it is.
QImage readImage(const QByteArray &bytes, const QByteArray &format, ImageBudget *budget)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, format);
    reader.setAllocationLimit(kMaxImageMegabytes);
    const QSize size = reader.size();
    const qint64 told = size.isValid() ? qint64(size.width()) * size.height() * 4 : 0;
    if (budget && !budget->take(told))
        return missingImage();
    const QImage image = reader.read();
    if (budget && !image.isNull() && image.sizeInBytes() > told &&
        !budget->take(image.sizeInBytes() - told))
        return missingImage();
    return image.isNull() ? missingImage() : image;
}

// An SVG is drawn only without the files it names outside itself, which
// Qt's reader would open on its own.
QImage decodeImage(const QByteArray &bytes, ImageBudget *budget)
{
    if (!isSvgImage(bytes))
        return readImage(bytes, {}, budget);
    const std::optional<QByteArray> svg = svgWithoutExternalReferences(bytes);
    return svg ? readImage(*svg, "svg", budget) : missingImage();
}

} // namespace

bool ImageBudget::take(qint64 bytes)
{
    if (bytes < 0 || bytes > kPageBytes - m_spent)
        return false;
    m_spent += bytes;
    return true;
}

QVariant pageResource(int type, const std::optional<QByteArray> &bytes, ImageBudget *budget)
{
    switch (type) {
    case QTextDocument::HtmlResource:
        return bytes ? limitedHtml(decodePage(*bytes)) : QString();
    case QTextDocument::StyleSheetResource:
        return bytes ? decodePage(*bytes) : QString();
    case QTextDocument::ImageResource:
        return bytes ? decodeImage(*bytes, budget) : missingImage();
    default:
        return bytes ? *bytes : QByteArray();
    }
}

std::optional<QByteArray> dataUrlBytes(const QUrl &url)
{
    if (url.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QByteArray uri = url.toEncoded();
    const qsizetype comma = uri.indexOf(',');
    if (comma < 0)
        return std::nullopt;
    const QByteArray payload = QByteArray::fromPercentEncoding(uri.mid(comma + 1));
    if (uri.left(comma).toLower().endsWith(";base64"))
        return QByteArray::fromBase64(payload);
    return payload;
}

bool showPlainToolTip(QTextEdit *page, QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return false;
    const auto *help = static_cast<QHelpEvent *>(event);
    const QString tip = page->cursorForPosition(help->pos()).charFormat().toolTip();
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), plainToolTip(tip), page->viewport());
    return true;
}

QString refusedPage(const QUrl &url)
{
    return QStringLiteral("<p>无法显示此页面：%1</p>")
        .arg(url.toDisplayString().left(500).toHtmlEscaped());
}
