#pragma once

#include "course/WPane.h"

class QLineEdit;
class QPushButton;

// What the sidebar shows while the library is empty: how to get a course, and a field for its
// activation code. The downloads and settings stay reachable from its header.
class SWelcome : public WPane {
    Q_OBJECT
public:
    explicit SWelcome(QWidget* parent = nullptr);

    void SetMessage(const QString& text);
    // While busy the code cannot be changed or sent again.
    void SetBusy(bool busy);

    // The code as typed, or taken from a pasted "varnio:add?code=..." link.
    static QString Code(const QString& input);

    BButton* DownloadsButton() const { return downloads_; }
    BButton* SettingsButton() const { return settings_; }
    QLineEdit* CodeField() const { return code_; }
    QPushButton* AddButton() const { return add_; }
    QLabel* Message() const { return message_; }

signals:
    void Activate(const QString& code);

private:
    void Send();

    BButton* downloads_ = nullptr;
    BButton* settings_ = nullptr;
    QLineEdit* code_ = nullptr;
    QPushButton* add_ = nullptr;
    QLabel* message_ = nullptr;
};
