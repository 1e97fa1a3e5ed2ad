#pragma once

#include <QLabel>

// A one-line label that shows as much of its text as its width allows, ending in an ellipsis
// when the text does not fit; text() keeps the whole text. Layouts may shrink it to the width
// of the ellipsis, so a long title never pushes its neighbours out of view.
class LElide : public QLabel {
    Q_OBJECT
public:
    explicit LElide(QWidget* parent = nullptr);

    // The text as it is drawn at the current width.
    QString Shown() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
};
