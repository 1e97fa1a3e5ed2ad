#pragma once

#include <QWidget>

class SDownloads;

// The settings pane: every control writes its configuration key the moment it changes.
class SSettings : public QWidget {
    Q_OBJECT
public:
    explicit SSettings(SDownloads* downloads, QWidget* parent = nullptr);

private:
    SDownloads* downloads_;
    int from_ = -1;
};
