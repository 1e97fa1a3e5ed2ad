// Placeholder until the overlays land.
#include "course/MLoad.h"

MLoad::MLoad(QWidget* parent) : QFrame(parent) { hide(); }

void MLoad::Progress(double progress, const QString&)
{
    if (progress >= 1) {
        Hide();
        return;
    }
    hidden_ = false;
    show();
}

void MLoad::Hide()
{
    if (hidden_)
        return;
    hidden_ = true;
    hide();
}
