#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

// The activation-code field of the library: the field, its "Add Course" button and the line
// that tells why a code was refused. The welcome page and the course list both use it.
class WCode : public QWidget {
    Q_OBJECT
public:
    explicit WCode(QWidget* parent = nullptr);

    void SetMessage(const QString& text);
    // While busy the code cannot be changed or sent again.
    void SetBusy(bool busy);
    // Back to an empty field without a message.
    void Clear();

    // The code as typed, or taken from a pasted "varnio:add?code=..." link.
    static QString Code(const QString& input);

    QLineEdit* Field() const { return code_; }
    QPushButton* AddButton() const { return add_; }
    QLabel* Message() const { return message_; }

signals:
    void Activate(const QString& code);

private:
    void Send();

    QLineEdit* code_ = nullptr;
    QPushButton* add_ = nullptr;
    QLabel* message_ = nullptr;
};
