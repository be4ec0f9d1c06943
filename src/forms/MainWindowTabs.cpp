// The captions of the standards' tabs and of the window: two editions of one
// name tell their years apart, and a standard out of force (replaced, or
// not yet in force) shows it on its tab, its tool tip saying why.
#include "forms/MainWindow.h"

#include "catalogue/StandardStatus.h"
#include "platform/ShownText.h"
#include "tree/TreeCatalogue.h"
#include "ui_MainWindow.h"
#include "viewer/BookTab.h"

#include <QDate>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QTabBar>

namespace
{

// The tab of a standard names it in full: its number, then its name.
QString bookToolTip(const BookRecord &book)
{
    return book.Num.isEmpty() ? book.Name : book.Num + QLatin1Char(' ') + book.Name;
}

// A grey disc with a white bar: the tab's standard is not in force.
QIcon outOfForceIcon()
{
    static const QIcon icon = [] {
        QPixmap image(16, 16);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x80, 0x80, 0x80));
        painter.drawEllipse(QRectF(1, 1, 14, 14));
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(4, 7, 8, 2));
        return QIcon(image);
    }();
    return icon;
}

// The year of a standard's number ("GB 50010-2010" → "2010", "GBJ 10-89" →
// "89"); the whole number when it has none.
QString editionYear(const QString &number)
{
    static const QRegularExpression year(QStringLiteral("[-—－]\\s*([0-9]{2,4})\\s*$"));
    const QRegularExpressionMatch match = year.match(number);
    return match.hasMatch() ? match.captured(1) : number.trimmed();
}

} // namespace

// The standard's name, with its year when another open tab shows an
// edition of the same name; with the whole number when their years agree.
QString MainWindow::captionOf(const BookTab &tab) const
{
    const BookRecord *book = tab.bookData();
    if (!book)
        return tab.windowTitle();
    const QString name = book->Name.trimmed();
    QStringList years;
    for (int i = 0; i < m_ui->pageMain->count(); ++i) {
        const auto *other = qobject_cast<const BookTab *>(m_ui->pageMain->widget(i));
        if (other && other != &tab && other->bookData() && other->bookData()->ID != book->ID &&
            other->bookData()->Name.trimmed() == name)
            years.append(editionYear(other->bookData()->Num));
    }
    if (years.isEmpty() || book->Num.trimmed().isEmpty())
        return book->Name;
    const QString year = editionYear(book->Num);
    return book->Name + QLatin1Char(' ') + (years.contains(year) ? book->Num.trimmed() : year);
}

void MainWindow::updateTabCaptions()
{
    const QDate today = QDate::currentDate();
    for (int i = 0; i < m_ui->pageMain->count(); ++i) {
        auto *tab = qobject_cast<BookTab *>(m_ui->pageMain->widget(i));
        if (!tab || !tab->bookData())
            continue;
        const BookRecord &book = *tab->bookData();
        tab->setWindowTitle(tabCaption(captionOf(*tab)));
        const Standing standing = treeReplacements().standingOn(book.ID, today);
        // Two paragraphs: the number and name, then why it is not in force.
        m_ui->pageMain->setTabToolTip(i, plainToolTip(bookToolTip(book)) +
                                             plainToolTip(standing.reason));
        m_ui->pageMain->setTabIcon(i, standing.inForce ? QIcon() : outOfForceIcon());
        m_ui->pageMain->tabBar()->setTabTextColor(i, standing.inForce ? QColor()
                                                                      : QColor(0x80, 0x80, 0x80));
    }
    updateTitle();
}

// A closed tab may leave one edition of a name alone: its year goes.
void MainWindow::watchTabCaptions(BookTab *tab)
{
    connect(tab, &QObject::destroyed, this, [this] {
        QMetaObject::invokeMethod(this, &MainWindow::updateTabCaptions, Qt::QueuedConnection);
    });
}
