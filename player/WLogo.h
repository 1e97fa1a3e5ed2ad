#pragma once

#include <QWidget>

// The idle screen of the main area: the logo, the application name and the version.
class WLogo : public QWidget {
    Q_OBJECT
public:
    explicit WLogo(QWidget* parent = nullptr);
};
