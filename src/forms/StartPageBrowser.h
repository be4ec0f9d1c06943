// The start page of the workspace, splash/index.html: HTML by design, but
// from the installation, so every resource it names is read only from the
// splash folder, links other than web links are followed only inside it,
// and web links go to the desktop's browser.
#pragma once

#include "forms/PageLimits.h"

#include <QTextBrowser>

class StartPageBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    explicit StartPageBrowser(QWidget *parent = nullptr);

    // The folder the page and its resources must lie in.
    QString rootDir() const { return m_rootDir; }
    void setRootDir(const QString &dir) { m_rootDir = dir; }

    QVariant loadResource(int type, const QUrl &name) override;

signals:
    // A "pelk-book:ID" link of the reading list was clicked.
    void standardLinkClicked(qint32 id);

protected:
    bool viewportEvent(QEvent *event) override;

private:
    void followLink(const QUrl &link);
    // The local file a URL names, empty when it names none.
    QString localPath(const QUrl &url) const;

    QString m_rootDir;
    ImageBudget m_imageBudget; // of the page shown
};
