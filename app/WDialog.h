#pragma once

#include <QDialog>
#include <QPoint>

#include <functional>

class QFrame;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// The frameless modal message dialog used for every confirmation and notice. A click on any of
// its buttons schedules the dialog for deletion, so callers create it on the heap.
class WDialog : public QDialog {
    Q_OBJECT
public:
    explicit WDialog(QWidget* parent = nullptr);

    void SetTitle(const QString& title);
    // Puts the widget in place of the current body; the dialog takes ownership.
    void SetBody(QWidget* body);
    // Shows rich text as the body; with open the dialog is shown window-modally at once.
    WDialog* SetText(const QString& text, bool open = false);
    WDialog* AddButton(const QString& text, std::function<void()> action = {});

    QLabel* Head() const { return head_; }
    QWidget* Body() const { return body_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* head_;
    QWidget* body_;
    QVBoxLayout* layout_;
    QHBoxLayout* buttons_;
    bool dragging_ = false;
    QPoint last_;
};
