#include "forms/ZoomBox.h"

#include <QLineEdit>
#include <cmath>

namespace
{

constexpr int kMinPercent = 10;
constexpr int kMaxPercent = 500;

QString percentText(double scale)
{
    return QString::number(std::lround(scale * 100)) + QLatin1Char('%');
}

} // namespace

ZoomBox::ZoomBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setToolTip(QStringLiteral("缩放比例"));
    for (const int percent : {50, 75, 100, 125, 150, 200, 300, 400})
        addItem(QString::number(percent) + QLatin1Char('%'));
    setMinimumContentsLength(5);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(this, &QComboBox::textActivated, this, &ZoomBox::choose);
    connect(lineEdit(), &QLineEdit::editingFinished, this, [this] { choose(currentText()); });
    showScale(1.0);
}

void ZoomBox::showScale(double scale)
{
    m_shownScale = scale;
    // Only what the user is typing is left alone: a box merely holding the
    // focus still follows a fit that re-fits.
    if (!lineEdit()->hasFocus() || !lineEdit()->isModified())
        setEditText(percentText(scale));
}

std::optional<double> ZoomBox::parsePercent(const QString &text)
{
    QString number = text.trimmed();
    if (number.endsWith(QLatin1Char('%')))
        number.chop(1);
    bool ok = false;
    const double percent = number.trimmed().toDouble(&ok);
    if (!ok || percent < kMinPercent || percent > kMaxPercent)
        return std::nullopt;
    return percent / 100;
}

// A value outside the range brings the shown scale back.
void ZoomBox::choose(const QString &text)
{
    const std::optional<double> scale = parsePercent(text);
    if (scale)
        emit scaleChosen(*scale);
    setEditText(percentText(scale ? *scale : m_shownScale));
}
