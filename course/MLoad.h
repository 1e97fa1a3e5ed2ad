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

    // progress from 0 to 1; 1 or more hides the overlay. An empty text shows the spinner alone.
    void Progress(double progress, const QString& text);
    void Hide();
    bool IsHidden() const { return hidden_; }

    WLoad* Spinner() const { return spinner_; }
    QLabel* MessageLabel() const { return label_; }
    QPushButton* HelpButton() const { return help_; }

private:
    bool hidden_ = true;
    WLoad* spinner_;
    QLabel* label_;
    QPushButton* help_;
};
