/*
 * Draws a thin slider with chapter gaps and layered progress, and limits mouse seeking to the
 * available share of its width. That share is a fraction, read by both mouse handlers and the
 * painting; the chapters feed the painting and the tool tip. A shared proxy style turns a left
 * click into a jump, and an accessibility factory, installed with the first slider, gives screen
 * readers the value as text.
 */
#include "player/WSlider.h"

#include "app/Shell.h"
#include "course/WContent.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionSlider>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// A slider as screen readers see it: its number range and, as its value, the slider's own text.
class ASlider : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ASlider(WSlider* slider) : QAccessibleWidget(slider, QAccessible::Slider) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast picks the right base: with two bases, a plain this passed as void* would point
        // at the wrong one.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Value ? Slider()->ValueText() : QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return Slider()->value(); }
    void setCurrentValue(const QVariant& value) override { Slider()->setValue(value.toInt()); }
    QVariant maximumValue() const override { return Slider()->maximum(); }
    QVariant minimumValue() const override { return Slider()->minimum(); }
    QVariant minimumStepSize() const override { return Slider()->singleStep(); }

private:
    // The cast holds because SliderFactory checks the object with qobject_cast before it makes an
    // ASlider.
    WSlider* Slider() const { return static_cast<WSlider*>(widget()); }
};

QAccessibleInterface* SliderFactory(const QString& key, QObject* object)
{
    if (key == QLatin1String("WSlider"))
        if (auto* slider = qobject_cast<WSlider*>(object))
            return new ASlider(slider);
    // Null tells Qt that this factory does not handle the class, so others get their turn.
    return nullptr;
}

} // namespace

int SClickable::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* returnData) const
{
    if (hint == QStyle::SH_Slider_AbsoluteSetButtons)
        return Qt::LeftButton;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

SClickable* SClickable::Shared()
{
    // Widgets do not own the style they are given, so it must outlive every slider: the
    // application owns it.
    static QPointer<SClickable> style;
    // The QPointer turns null when the application deletes the style, so a later call builds a new
    // one instead of returning a dangling pointer.
    if (!style) {
        style = new SClickable;
        style->setParent(qApp);
    }
    return style;
}

WSlider::WSlider(int minimum, int maximum, int value, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), played_(QString::fromLatin1(Theme::Accent))
{
    // The range comes first: setValue clamps to the current range, and QSlider starts with 0 to
    // 99, so a value of 150 would be cut to 99.
    setRange(minimum, maximum);
    setValue(value);
    setFocusPolicy(Qt::NoFocus);
    setStyle(SClickable::Shared());
    static const bool installed = [] {
        QAccessible::installFactory(SliderFactory);
        return true;
    }();
    Q_UNUSED(installed)
}

QString WSlider::ValueText() const
{
    return valueText_ ? valueText_(value()) : QString::number(value());
}

void WSlider::SetAvailable(int seconds)
{
    // An empty range counts as nothing available, which avoids dividing by zero; 30 seconds of a
    // maximum of 120 give 0.25.
    SetAvailableFraction(maximum() == 0 ? 0.0 : double(seconds) / maximum());
}

void WSlider::SetAvailableFraction(double fraction)
{
    available_ = fraction;
    update();
}

void WSlider::SetChapters(const QVector<Chapter>& chapters)
{
    chapters_ = chapters;
    update();
}

void WSlider::mousePressEvent(QMouseEvent* e)
{
    // A press on the part not yet downloaded does nothing.
    if (qRound(e->localPos().x()) < width() * available_)
        QSlider::mousePressEvent(e);
}

void WSlider::mouseMoveEvent(QMouseEvent* e)
{
    const double limit = width() * available_;
    if (e->localPos().x() <= limit) {
        QSlider::mouseMoveEvent(e);
        return;
    }
    // A drag past the limit is replayed at the limit, with all three positions shifted alike. At
    // width 200 and fraction 0.25, a pointer at x 80 is handled as x 50, and its window and screen
    // positions move left by 30 too.
    const QPointF local(limit, e->localPos().y());
    QMouseEvent clamped(e->type(), local, e->windowPos() + (local - e->localPos()),
                        e->screenPos() + (local - e->localPos()), e->button(), e->buttons(), e->modifiers(),
                        e->source());
    QSlider::mouseMoveEvent(&clamped);
}

int WSlider::ValueAt(int x) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const int from = groove.x();
    // The handle's left edge can travel the groove's width less its own. With a groove of 200 from
    // 0 and a handle of 10, the span is 190, and x 100 becomes position 95, the middle of the
    // range.
    const int span = groove.right() - handle.width() + 1 - from;
    return QStyle::sliderValueFromPosition(minimum(), maximum(), x - handle.width() / 2 - from, span,
                                           option.upsideDown);
}

bool WSlider::event(QEvent* e)
{
    const bool times = timeTips_ && maximum() > 0;
    if (e->type() != QEvent::ToolTip || (chapters_.isEmpty() && !times))
        return QSlider::event(e);
    auto* help = static_cast<QHelpEvent*>(e);
    // The blank tip first makes Qt move an open tip instead of keeping the old text.
    QToolTip::showText(help->globalPos(), QStringLiteral(" "), this);
    const int maximum = std::max(this->maximum(), 1);
    // With times, the chapter is the one of the time shown, so the two never disagree.
    const int at = times ? ValueAt(help->pos().x()) : -1;
    QString name;
    // The last match wins, so chapters must be in ascending order of start.
    for (const Chapter& chapter : chapters_) {
        if (times ? chapter.start <= at
                  : qRound(double(width() - 2) * chapter.start / maximum) <= help->pos().x())
            name = chapter.name;
    }
    if (times)
        name = name.isEmpty() ? WContent::FormatTime(at)
                              : WContent::FormatTime(at) + QStringLiteral("  ") + name;
    if (!name.isEmpty())
        QToolTip::showText(help->globalPos(), name, this);
    return true;
}

void WSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);

    const int w = width();
    const int top = height() / 2 - 1;
    const double px = double(w) / std::max(maximum(), 1);
    const int available = int(std::lround(w * available_));
    const int played = int(std::lround(value() * px));

    auto fill = [&](int from, int count, const QColor& colour) {
        // Counts of zero or less are skipped; segment relies on this when a part begins beyond the
        // available or played end.
        if (count > 0)
            painter.fillRect(from, top, count, 2, colour);
    };
    auto segment = [&](int m, int length) {
        fill(m, length, track_);
        fill(m, std::min(length, available - m), downloaded_);
        fill(m, std::min(length, played - m), played_);
    };

    int m = 0;
    for (const Chapter& chapter : chapters_) {
        // Each boundary leaves a gap of two pixels. At width 200 and maximum 100, a chapter
        // starting at 25 gives 50: the part before it ends at pixel 48, and the next begins at 51.
        // A chapter starting at 0 paints nothing before it.
        const int a = int(std::lround(chapter.start * px));
        segment(m, a - m - 1);
        m = a + 1;
    }
    segment(m, w - m);

    // Only the handle is left to the style; its groove would cover the parts just painted.
    option.subControls = QStyle::SC_SliderHandle;
    option.activeSubControls = QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
    if (hasFocus()) {
        painter.setPen(QPen(QColor(QStringLiteral("#FFF")), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
