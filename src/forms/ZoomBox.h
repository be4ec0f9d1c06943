// The tool bar's zoom box: shows the scale of the standard shown in percent
// and takes a scale typed or chosen from its list.
#pragma once

#include <QComboBox>
#include <optional>

class ZoomBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ZoomBox(QWidget *parent = nullptr);

    // Shows scale (1.0 = actual size) as "125%", unless the user is typing.
    void showScale(double scale);

    // "150", "150%", " 150 % " -> 1.5; nothing for text that is no number
    // or lies outside the scales the reader shows (10% to 500%).
    static std::optional<double> parsePercent(const QString &text);

signals:
    void scaleChosen(double scale);

private:
    void choose(const QString &text);

    double m_shownScale = 1.0;
};
