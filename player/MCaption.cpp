/*
 * Lays out and paints the caption. SetText and Place store their input and, if it changed, call
 * Lay, which wraps the text, stacks the lines and sets the widget's geometry; paintEvent only
 * draws the stored layouts, working out the same measures again from picture_.
 */
#include "player/MCaption.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kBoxAlpha = 0.6;

// The room around each line inside its box, in parts of the font size.
constexpr double kPadX = 0.35;
// Lay adds this above and below each line and paintEvent grows the box by as much, so neighbouring
// boxes meet without a darker overlap.
constexpr double kPadY = 0.08;

} // namespace

MCaption::MCaption(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("caption"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

// Defined here, where QTextLayout is complete, as the unique_ptrs need.
MCaption::~MCaption() = default;

int MCaption::PixelSize(int pictureHeight)
{
    // A height of 1080 gives 59 pixels; small pictures stay at 12.
    return std::max(12, static_cast<int>(std::lround(pictureHeight * 0.055)));
}

void MCaption::SetText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    Lay();
}

void MCaption::Place(const QRect& picture, int bottom)
{
    if (picture == picture_ && bottom == bottom_)
        return;
    picture_ = picture;
    bottom_ = bottom;
    Lay();
}

void MCaption::Lay()
{
    lines_.clear();
    if (text_.isEmpty() || picture_.width() <= 0 || picture_.height() <= 0) {
        hide();
        return;
    }
    QFont font(QStringLiteral("klfont"));
    font.setPixelSize(PixelSize(picture_.height()));
    const QFontMetricsF metrics(font);
    const double pad = font.pixelSize() * kPadX;
    // For 1920 by 1080 this is 1728 less two pads of 20.65, about 1687.
    const double wrap = std::max(picture_.width() * 0.9 - 2 * pad, 1.0);

    double y = 0;
    for (const QString& paragraph : text_.split(QLatin1Char('\n'))) {
        auto layout = std::make_unique<QTextLayout>(paragraph, font);
        QTextOption option(Qt::AlignHCenter);
        option.setWrapMode(QTextOption::WordWrap);
        option.setTextDirection(paragraph.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            // The width comes first, since the line has no height until it is set.
            line.setLineWidth(wrap);
            y += font.pixelSize() * kPadY;
            line.setPosition(QPointF(0, y));
            y += line.height() + font.pixelSize() * kPadY;
        }
        layout->endLayout();
        lines_.push_back(std::move(layout));
    }

    const int height = static_cast<int>(std::ceil(y));
    const int margin = std::max(4, picture_.height() / 20);
    // QRect's bottom() is the last row inside, hence the + 1. With a height of 1080 and the bar at
    // 1000, the caption ends at 946. One too tall starts at the picture's top and runs on below
    // that limit.
    const int lowest = std::min(picture_.bottom() + 1, bottom_) - margin;
    setGeometry(picture_.left(), std::max(picture_.top(), lowest - height), picture_.width(), height);
    show();
    update();
}

void MCaption::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::white);
    const double pixel = MCaption::PixelSize(picture_.height());
    const double pad = pixel * kPadX;
    // Centres the wrapped column and must match wrap in Lay, or text and boxes shift sideways.
    const double left = (width() - (picture_.width() * 0.9 - 2 * pad)) / 2;
    for (const auto& layout : lines_) {
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            QRectF box = line.naturalTextRect().translated(left, 0);
            box.adjust(-pad, -pixel * kPadY, pad, pixel * kPadY);
            painter.fillRect(box, QColor(0, 0, 0, static_cast<int>(255 * kBoxAlpha)));
        }
        layout->draw(&painter, QPointF(left, 0));
    }
}
