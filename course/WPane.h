#pragma once

#include "player/LElide.h"

#include <QWidget>

class BButton;
class QFrame;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The frame every sidebar pane shares: a header with a back button and a title over a scroll
// area that scrolls kinetically when dragged with the mouse.
class WPane : public QWidget {
    Q_OBJECT
public:
    explicit WPane(QWidget* parent = nullptr);

    BButton* BackButton() const { return back_; }
    LElide* Title() const { return title_; }
    QScrollArea* ScrollArea() const { return scroll_; }
    QWidget* TitleRow() const { return titleRow_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    QVBoxLayout* layout_ = nullptr;
    QFrame* head_ = nullptr;
    QVBoxLayout* headLayout_ = nullptr;
    QWidget* titleRow_ = nullptr;
    QHBoxLayout* titleLayout_ = nullptr;
    BButton* back_ = nullptr;
    LElide* title_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
};
