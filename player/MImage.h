#pragma once

#include <QDir>
#include <QFrame>
#include <QImage>
#include <QPixmap>
#include <QRect>

// A still picture (an audio item's cover or the course picture) over a blurred copy of itself.
class MImage : public QFrame {
    Q_OBJECT
public:
    explicit MImage(QWidget* parent = nullptr);

    void SetDir(const QDir& folder);
    void Load(const QString& name);

    // Where the background and a picture of this size go in a widget of this size: the picture
    // in the middle two thirds, the blurred copy over the whole widget, both in their own
    // proportions.
    struct Geometry {
        QRect background;
        QRect picture;
    };
    static Geometry Layout(const QSize& size, const QSize& picture);

    // A box blur run three times (close to a Gaussian), edges extended.
    static QImage Blur(const QImage& image, int radius);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QDir folder_;
    QPixmap picture_;
    QPixmap background_;
};
