#pragma once

#include <QDir>
#include <QScrollArea>

class WExam;

// The exam view.
class MExam : public QScrollArea {
    Q_OBJECT
public:
    explicit MExam(QWidget* parent = nullptr);

    void SetDir(const QDir& dataFolder);
    void Show(WExam* exam);
};
