#include "forms/MessageBox.h"

#include "platform/Assertion.h"
#include "platform/ShownText.h"

#include <QApplication>

namespace
{

const QString kCaption = QStringLiteral("PELK");

// A box shows this many characters of a text at most.
constexpr qsizetype kMaxMessageChars = 2000;

// The box's own line breaks stay; every line of it reads literally.
QString shownMessage(const QString &text)
{
    QStringList lines;
    qsizetype room = kMaxMessageChars;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (room <= 0) {
            lines.append(QStringLiteral("…"));
            break;
        }
        lines.append(shortenedText(line, room));
        room -= lines.last().size() + 1;
    }
    return lines.join(QLatin1Char('\n'));
}

MessageBoxHost::Presenter &presenter()
{
    static MessageBoxHost::Presenter instance;
    return instance;
}

} // namespace

MessageBoxHost::MessageBoxHost(QWidget *owner) : QObject(owner), m_owner(owner) {}

void MessageBoxHost::setPresenter(Presenter newPresenter)
{
    presenter() = std::move(newPresenter);
}

void MessageBoxHost::showMessage(const QString &text, const QString &caption,
                                 QMessageBox::Icon icon, QMessageBox::StandardButtons buttons)
{
    QWidget *parent = QApplication::activeModalWidget();
    if (!parent)
        parent = m_owner;
    // Messages quote the catalogue (names, paths, the engine's detail): a
    // box never reads them as HTML.
    QMessageBox box(icon, caption, shownMessage(text), buttons, parent);
    box.setTextFormat(Qt::PlainText);
    if (presenter())
        presenter()(box);
    else
        box.exec();
}

MessageBox &MessageBox::instance()
{
    static MessageBox instance;
    return instance;
}

void MessageBox::setHost(MessageBoxHost *box)
{
    m_host = box;
}

void MessageBox::showInfo(const QString &text)
{
    show(text, QMessageBox::Information, QMessageBox::Yes);
}

void MessageBox::showError(const QString &text)
{
    show(text, QMessageBox::Critical, QMessageBox::Ok | QMessageBox::Cancel);
}

void MessageBox::show(const QString &text, QMessageBox::Icon icon,
                      QMessageBox::StandardButtons buttons)
{
    // A box before the main window has bound its dialog is a programming error.
    PELK_ASSERT(!m_host.isNull());
    m_host->showMessage(text, kCaption, icon, buttons);
}
