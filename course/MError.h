#pragma once

#include <QFrame>

class QPushButton;

// The error overlay: an icon, a message and a row of action buttons for an error kind.
class MError : public QFrame {
    Q_OBJECT
public:
    explicit MError(QWidget* parent = nullptr);

    void Show(int kind, int code, const QString& text);
    void Message(const QString& text, int flags);
    void Help(const QString& text, const QString& anchor, int flags, const QString& caption);

signals:
    void Retry();
    void Redownload();
    void GoToExam();
    void Support();
};
