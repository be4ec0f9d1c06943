// A status-bar text that opens its URL through the desktop when clicked,
// when the URL is a web address.
#pragma once

#include <QLabel>
#include <QString>

class LinkLabel : public QLabel
{
    Q_OBJECT
public:
    explicit LinkLabel(QWidget *parent = nullptr);

    // Opened when it is a web address ("www.example.com" counts).
    QString url() const { return m_url; }
    void setUrl(const QString &url) { m_url = url; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_url;
};
