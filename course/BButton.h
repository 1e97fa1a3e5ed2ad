#pragma once

#include <QPushButton>

// The small flat icon button of the pane headers and the bars: icon ":/img/<name>.svg".
class BButton : public QPushButton {
    Q_OBJECT
public:
    // height 0 makes the button square; bottom padding 0 leaves it without a style sheet.
    BButton(const QString& icon, const QString& toolTip, int iconSize, int width, int height = 0,
            int paddingBottom = 0, QWidget* parent = nullptr);

    // Replaces the icon by ":/img/<name>.svg".
    void SetIcon(const QString& name);
    QString IconName() const { return icon_; }

protected:
    bool event(QEvent* e) override;

private:
    QString icon_;
};
