/*
 * Shows position and length as one text, and a click switches the position to time left; SetTotal
 * only stores its values, so the label changes at the next SetTime.
 */
#include "player/LTime.h"

#include <QTime>

LTime::LTime(QWidget* parent) : QLabel(parent) {}

QString LTime::FormatFor(int duration)
{
    // Under a minute too: "0:07/0:45" reads as a time where "07/45" reads as a fraction.
    if (duration < 600)
        return QStringLiteral("m:ss");
    if (duration < 3600)
        return QStringLiteral("mm:ss");
    return QStringLiteral("h:mm:ss");
}

void LTime::SetTotal(int seconds, const QString& format)
{
    total_ = seconds;
    format_ = format;
}

QString LTime::Text(int seconds) const
{
    // Outside 0 to 86399 seconds the QTime is invalid and the text empty.
    return QTime::fromMSecsSinceStartOfDay(seconds * 1000).toString(format_);
}

void LTime::SetTime(int seconds)
{
    current_ = seconds;
    // At 45 of 60 seconds in "m:ss", the remaining form becomes "-0:15/1:00".
    const QString shown = remaining_ ? QStringLiteral("-") + Text(total_ - current_) : Text(current_);
    setText(shown + QLatin1Char('/') + Text(total_));
}

void LTime::mouseReleaseEvent(QMouseEvent*)
{
    remaining_ = !remaining_;
    SetTime(current_);
}
