// Placeholder until the text view lands.
#include "course/MText.h"

MText::MText(QWidget* parent) : QTextBrowser(parent) { hide(); }

void MText::Show(WText*) { show(); }
