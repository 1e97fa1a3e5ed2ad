#include "course/WAction.h"

#include <QLabel>

WAction::WAction(const QString& text, QObject* parent) : QWidgetAction(parent)
{
    setText(text);
    // The menu takes ownership of the default widget and shows it.
    label_ = new QLabel(text);
    setDefaultWidget(label_);
}
