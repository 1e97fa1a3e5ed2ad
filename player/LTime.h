#pragma once

#include <QLabel>

// The time label: "current/total", or "-remaining/total" after a click.
class LTime : public QLabel {
public:
    explicit LTime(QWidget* parent = nullptr);

    // The item's length and the format its times are written in ("m:ss", "mm:ss", ...).
    void SetTotal(int seconds, const QString& format);
    void SetTime(int seconds);

    const QString& Format() const { return format_; }

    // The format for an item of this many seconds.
    static QString FormatFor(int duration);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QString Text(int seconds) const;

    int total_ = 0;
    int current_ = 0;
    bool remaining_ = false;
    QString format_ = QStringLiteral("h:mm:ss");
};
