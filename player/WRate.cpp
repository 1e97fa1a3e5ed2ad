/*
 * Shows a rate label that widens into a slider while the pointer is over it. Moving the slider
 * does not itself change the label, which takes its wording from SetText.
 */
#include "player/WRate.h"

#include "player/WSlider.h"

#include <QHBoxLayout>
#include <QLabel>

WRate::WRate(int bottomMargin, QWidget* parent) : QWidget(parent)
{
    setFixedSize(36, 40);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, bottomMargin);
    layout->setSpacing(0);
    slider_ = new WSlider(0, 35, 5, this);
    slider_->hide();
    slider_->setAccessibleName(tr("Rate"));
    slider_->SetValueText(&WRate::Text);
    layout->addWidget(slider_);
    label_ = new QLabel(QStringLiteral("1.0x"), this);
    label_->setStyleSheet(QStringLiteral("background: #DDD; color: #111; border-radius: 3px; "
                                         "font-size: 12px; padding: 2px 3px; font-weight: bold"));
    label_->setFixedSize(36, 16);
    layout->addWidget(label_, 0, Qt::AlignRight);
}

QString WRate::Text(int v)
{
    // Slider steps are tenths above 0.5: 0 gives 0.5x, 5 gives 1.0x and 35 gives 4.0x.
    return QString::asprintf("%01.1fx", (v + 5) / 10.0);
}

void WRate::SetText(const QString& text)
{
    label_->setText(text);
}

void WRate::Change(int amount, bool relative)
{
    // setValue clamps to the slider's range, so a change past either end stops at 0 or 35.
    slider_->setValue(relative ? slider_->value() + amount : amount);
}

void WRate::enterEvent(QEvent*)
{
    setFixedWidth(170);
    slider_->show();
}

void WRate::leaveEvent(QEvent*)
{
    slider_->hide();
    setFixedWidth(36);
}
