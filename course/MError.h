#pragma once

#include <QFrame>
#include <QPixmap>

class QLabel;
class QPushButton;

// The error overlay: an icon, a message and a row of action buttons for an error kind.
class MError : public QFrame {
    Q_OBJECT
public:
    // The bits of the button flags.
    enum Button { HelpButton = 1, SupportButton = 2, RetryButton = 4, RedownloadButton = 8, ExamButton = 16 };

    explicit MError(QWidget* parent = nullptr);

    void Show(int kind, int code, const QString& text);
    void Message(const QString& text, int flags);
    void Help(const QString& text, const QString& anchor, int flags, const QString& caption);

    QString Anchor() const { return anchor_; }
    QPushButton* ButtonOf(Button button) const;
    QLabel* MessageLabel() const { return message_; }
    QLabel* IconLabel() const { return icon_; }
    QWidget* Foot() const { return foot_; }
    bool IsWarning() const { return warning_; }

signals:
    void Retry();
    void Redownload();
    void GoToExam();
    void Support();

private:
    QPixmap error_;
    QPixmap warningIcon_;
    QLabel* icon_;
    QLabel* message_;
    QWidget* foot_;
    QPushButton* redownload_;
    QPushButton* retry_;
    QPushButton* exam_;
    QPushButton* support_;
    QPushButton* help_;
    QString anchor_;
    bool warning_ = false;
};
