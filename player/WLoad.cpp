/*
 * Draws a spinning arc with an optional percentage in its middle. SetProgress shows the widget and
 * starts the endless animation, whose ticks set value_ and repaint; paintEvent turns value_ into
 * the arc's angles. Progress of 1 or more stops and hides it.
 */
#include "player/WLoad.h"

#include "app/Shell.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

WLoad::WLoad(QWidget* parent, int diameter, int penWidth, int fontPixelSize, const QColor& arc,
             std::optional<QColor> background)
    : QWidget(parent), diameter_(diameter), pen_(penWidth), fontSize_(fontPixelSize), arc_(arc),
      background_(background)
{
    hide();
    // Leaves room for half the pen on each side plus one pixel: diameter 50 and pen 4 give 56.
    setFixedSize(diameter + penWidth + 2, diameter + penWidth + 2);
    animation_.setStartValue(0.0);
    animation_.setEndValue(2.0);
    animation_.setDuration(2000);
    animation_.setLoopCount(-1);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        value_ = value.toDouble();
        Centre();
        // The pen reaches half its width beyond the arc's square.
        update(rect_.adjusted(-pen_, -pen_, pen_, pen_));
    });
    Centre();
}

void WLoad::Centre()
{
    rect_ = QRect((width() - diameter_) / 2, (height() - diameter_) / 2, diameter_, diameter_);
}

void WLoad::SetProgress(double progress)
{
    progress_ = progress;
    if (progress >= 1) {
        animation_.stop();
        hide();
        return;
    }
    if (animation_.state() == QAbstractAnimation::Stopped)
        animation_.start();
    Centre();
    show();
    update();
}

QString WLoad::Label() const
{
    // Zero or less gives no text, while 0.004 already gives "0%" and 0.996 rounds to "100%".
    return progress_ > 0 ? QStringLiteral("%1%").arg(std::lround(progress_ * 100)) : QString();
}

// In sixteenths of a degree, negative for clockwise. The two pieces meet at 225 and end at 720,
// two full turns, so the loop has no jump; the elapsed time, which runs on across loops, adds a
// slow drift.
int WLoad::StartAngle(double v, int milliseconds)
{
    const double s = v <= 1 ? 225 * v : 225 + 495 * (v - 1);
    return -(milliseconds / 2) - int(16 * s);
}

// The arc grows from 45 degrees to 315 at v = 1 and shrinks back to 45 at v = 2; v = 0.5 gives 180
// degrees, or -2880.
int WLoad::SpanAngle(double v)
{
    return int(v <= 1 ? -16 * (45 + 270 * v) : -16 * (315 - 270 * (v - 1)));
}

void WLoad::paintEvent(QPaintEvent* e)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (background_)
        painter.fillRect(e->rect(), *background_);
    painter.setPen(QPen(arc_, pen_, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawArc(rect_, StartAngle(value_, animation_.currentTime()), SpanAngle(value_));
    const QString label = Label();
    if (!label.isEmpty() && fontSize_ > 0) {
        painter.setPen(QColor(QStringLiteral("#FFF")));
        // The widget is no label, so the style sheet's font does not reach it.
        QFont font(Shell::FontFamily());
        font.setPixelSize(fontSize_);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter, label);
    }
}
