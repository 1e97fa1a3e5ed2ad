// Placeholder until the overlays land.
#include "course/MError.h"

MError::MError(QWidget* parent) : QFrame(parent) { hide(); }

void MError::Show(int kind, int, const QString&) { setVisible(kind != 0); }
void MError::Message(const QString&, int) { show(); }
void MError::Help(const QString&, const QString&, int, const QString&) { show(); }
