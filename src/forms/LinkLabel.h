// A status-bar text that opens its URL through the desktop when clicked.
#pragma once

#include <QLabel>
#include <QString>

class LinkLabel : public QLabel
{
public:
    explicit LinkLabel(QWidget *parent = nullptr);

    QString URL; // opened when non-empty

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
