#pragma once

#include <QWidgetAction>

class QLabel;

// A menu entry drawn as a plain label, so the style sheet's menu label look applies to it.
class WAction : public QWidgetAction {
    Q_OBJECT
public:
    WAction(const QString& text, QObject* parent);

    QLabel* Label() const { return label_; }

private:
    QLabel* label_ = nullptr;
};
