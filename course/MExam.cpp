// Placeholder until the exam view lands.
#include "course/MExam.h"

MExam::MExam(QWidget* parent) : QScrollArea(parent) { hide(); }

void MExam::SetDir(const QDir&) {}
void MExam::Show(WExam*) { show(); }
