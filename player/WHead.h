/*
 * Declares a bar that displays window state but leaves acting on it to the owner, who connects the
 * buttons from the getters and reports each new state back.
 */
#pragma once

#include <QIcon>
#include <QWidget>

class BButton;
class QPushButton;

// The head bar over the main area: the application button and the window buttons.
class WHead : public QWidget {
    Q_OBJECT
public:
    explicit WHead(QWidget* parent = nullptr);

    void SetWindowState(bool maximized, bool fullScreen);
    void SetPinned(bool pinned);

    // The buttons stay children of this widget, which deletes them; callers must not.
    BButton* Pin() const { return pin_; }
    BButton* Min() const { return min_; }
    BButton* Max() const { return max_; }
    BButton* Norm() const { return norm_; }
    BButton* Full() const { return full_; }
    BButton* Close() const { return close_; }

private:
    QIcon pinIcon_;
    QIcon pinOnIcon_;
    QPushButton* app_;
    BButton* pin_;
    BButton* min_;
    BButton* max_;
    BButton* norm_;
    BButton* full_;
    BButton* close_;
};
