#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QTextLayout;

// The caption over the picture: white klfont text on a translucent dark box per line, sized to
// the picture's height, wrapped to its width, each line in the direction of its own text. It
// takes no clicks; what is under it stays usable.
class MCaption : public QWidget {
    Q_OBJECT
public:
    explicit MCaption(QWidget* parent = nullptr);
    ~MCaption() override;

    // The text to show; empty hides the caption.
    void SetText(const QString& text);
    QString Text() const { return text_; }

    // The picture's rectangle in the parent, and the lowest y the caption may reach (the top of
    // the control bar while it shows).
    void Place(const QRect& picture, int bottom);

    // The font's pixel size for a picture of this height.
    static int PixelSize(int pictureHeight);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void Lay();

    QString text_;
    QRect picture_;
    int bottom_ = 0;
    std::vector<std::unique_ptr<QTextLayout>> lines_;
};
