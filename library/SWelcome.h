#pragma once

#include "course/WPane.h"

class QLabel;
class QLineEdit;
class QPushButton;
class WCode;

// What the sidebar shows while the library is empty: how to get a course, and a field for its
// activation code. The downloads and settings stay reachable from its header.
class SWelcome : public WPane {
    Q_OBJECT
public:
    explicit SWelcome(QWidget* parent = nullptr);

    void SetMessage(const QString& text);
    // While busy the code cannot be changed or sent again.
    void SetBusy(bool busy);

    BButton* DownloadsButton() const { return downloads_; }
    BButton* SettingsButton() const { return settings_; }
    WCode* Code() const { return code_; }
    QLineEdit* CodeField() const;
    QPushButton* AddButton() const;
    QLabel* Message() const;

signals:
    void Activate(const QString& code);

private:
    BButton* downloads_ = nullptr;
    BButton* settings_ = nullptr;
    WCode* code_ = nullptr;
};
