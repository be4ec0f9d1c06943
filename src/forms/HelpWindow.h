// The help window: the reader shows its compiled help file itself, with the
// file's table of contents on the left and its pages on the right.
#pragma once

#include "forms/ChmArchive.h"

#include "forms/PageLimits.h"

#include <QTextBrowser>
#include <QWidget>
#include <memory>

class QTreeWidgetItem;

namespace Ui
{
class HelpWindow;
}

// A text browser whose pages, style sheets and images come out of a help
// file. Pages are addressed as "chm:/path/page.htm#anchor".
class HelpBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    explicit HelpBrowser(QWidget *parent = nullptr);
    void setArchive(const ChmArchive *archive) { m_archive = archive; }
    QVariant loadResource(int type, const QUrl &name) override;

    // The address of a page of the help file, from a sitemap's "Local" or a
    // link written for the Windows help viewer ("ms-its:x.chm::/page.htm").
    static QUrl pageUrl(const QString &local);

protected:
    bool viewportEvent(QEvent *event) override;

private:
    void followLink(const QUrl &url);

    const ChmArchive *m_archive = nullptr;
    ImageBudget m_imageBudget; // of the page shown
};

class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    // Opens the help file and shows its first page; throws ChmError when the
    // file is missing, unreadable or damaged. A top-level window even with a
    // parent, which owns it.
    HelpWindow(const QString &fileName, QWidget *parent = nullptr);
    ~HelpWindow() override;

    HelpBrowser *browser() const;
    // The page shown at the start and by the home button.
    QUrl homeUrl() const { return m_home; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fillContents();
    void showTopic(QTreeWidgetItem *item);
    void selectTopicOf(const QUrl &url);

    std::unique_ptr<Ui::HelpWindow> m_ui;
    std::unique_ptr<ChmArchive> m_archive;
    QUrl m_home;
};
