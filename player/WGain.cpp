/*
 * Keeps the volume in the slider's value alone: the mute button, Change and the user's drag all
 * set that value, and its change signal redraws the button's icon through Changed. Hovering only
 * widens the control and shows the slider.
 */
#include "player/WGain.h"

#include "course/BButton.h"
#include "player/SVGIconEngine.h"
#include "player/WSlider.h"

#include <QFile>
#include <QHBoxLayout>
#include <QIcon>

WGain::WGain(QWidget* parent) : QWidget(parent)
{
    // If the file cannot be opened, svg_ stays empty and Changed leaves the button's first icon in
    // place.
    QFile file(QStringLiteral(":/img/volume.svg"));
    if (file.open(QIODevice::ReadOnly))
        svg_ = file.readAll();

    setFixedSize(42, 42);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    button_ = new BButton(QStringLiteral("volume"), tr("Mute/Unmute"), 24, 42, 0, 14, this);
    layout->addWidget(button_);
    slider_ = new WSlider(0, 100, 50, this);
    slider_->setFixedHeight(28);
    slider_->setAccessibleName(tr("Volume"));
    slider_->SetValueText([](int value) { return QStringLiteral("%1%").arg(value); });
    slider_->hide();
    layout->addWidget(slider_, 0, Qt::AlignVCenter);

    // Unmuting always comes back at 50, not at the level before muting.
    connect(button_, &QPushButton::clicked, this,
            [this] { slider_->setValue(slider_->value() <= 0 ? 50 : 0); });
    connect(slider_, &QSlider::valueChanged, this, &WGain::Changed);
}

// Works on a copy, so svg_ keeps the two opacity texts for the next call. At v = 30 they become
// 0.6 and -0.4, at v = 80 1.6 and 0.6; nothing here clamps them.
QByteArray WGain::IconSvg(const QByteArray& svg, int v)
{
    QByteArray text = svg;
    text.replace("opacity: 1;", "opacity: " + QByteArray::number(v / 50.0) + ";");
    text.replace("opacity: 0;", "opacity: " + QByteArray::number((v - 50) / 50.0) + ";");
    return text;
}

void WGain::Changed(int v)
{
    if (!svg_.isEmpty())
        button_->setIcon(QIcon(new SVGIconEngine(IconSvg(svg_, v))));
}

void WGain::Change(int amount, bool relative)
{
    // QSlider bounds the value to its range, so a step past either end stops there.
    slider_->setValue(relative ? slider_->value() + amount : amount);
}

void WGain::enterEvent(QEvent*)
{
    setFixedWidth(170);
    slider_->show();
}

void WGain::leaveEvent(QEvent*)
{
    slider_->hide();
    setFixedWidth(42);
}
