#include "library/SSettings.h"

#include "library/SDownloads.h"

SSettings::SSettings(SDownloads* downloads, QWidget* parent) : QWidget(parent), downloads_(downloads) {}
