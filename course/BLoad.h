#pragma once

#include <QFrame>

class QLabel;
class WLoad;

// The exam view's button: a caption with a small spinner that turns while the button is busy.
class BLoad : public QFrame {
    Q_OBJECT
public:
    explicit BLoad(const QString& caption, QWidget* parent = nullptr);

    // A busy button shows its spinner and ignores clicks.
    void SetBusy(bool busy);
    bool IsBusy() const { return busy_; }
    QString Caption() const;

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool busy_ = false;
    WLoad* spinner_;
    QLabel* label_;
};
