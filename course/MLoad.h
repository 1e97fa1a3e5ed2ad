#pragma once

#include <QFrame>

class QLabel;
class QPushButton;
class WLoad;

// The loading overlay: a spinner with an optional message and a "Network Help" button.
class MLoad : public QFrame {
    Q_OBJECT
public:
    explicit MLoad(QWidget* parent = nullptr);

    void Progress(double progress, const QString& text);
    void Hide();
    bool IsHidden() const { return hidden_; }

private:
    bool hidden_ = true;
};
