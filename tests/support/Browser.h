#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Stands in for the system browser while it lives: every URL handed to QDesktopServices with
// one of the schemes http, https, file, javascript or ftp is recorded instead of opened.
class Browser : public QObject {
    Q_OBJECT
public:
    Browser();
    ~Browser() override;

    QList<QUrl> opened;

public slots:
    void Open(const QUrl& url);
};
