#pragma once

#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QPixmap>

#include <QVector>

class QButtonGroup;
class QRandomGenerator;

// A question picture at the full width of the question, keeping its proportions.
class LImage : public QLabel {
    Q_OBJECT
public:
    // A file that cannot be read leaves the label empty.
    explicit LImage(const QString& file, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QSize size_; // of the picture; empty when it could not be loaded
};

// One multiple-choice question of the exam page: its text, an optional picture and its options
// in shuffled positions of a grid of two columns, filled from the first place without holes.
// Option 0 is the correct one. The question reads in the direction of its own text.
class WQuestion : public QWidget {
    Q_OBJECT
public:
    // number is 1-based; pictures are looked up in dataFolder.
    WQuestion(int number, const QJsonObject& question, const QDir& dataFolder, QWidget* parent = nullptr);

    // Fisher-Yates over the grid positions 0 to count - 1, one fresh 32-bit value per step.
    static QVector<int> Shuffle(QRandomGenerator& random, int count);

    void Clear();
    // The index in "opts" of the chosen option, or -1 when none is chosen.
    int Answer() const;
    QByteArray Id() const { return id_; }
    QButtonGroup* Group() const { return group_; }
    // The grid position (row * 2 + column) of option k.
    int Position(int k) const { return positions_.value(k, -1); }

protected:
    // A click on an option's text chooses it, as one on its circle does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QByteArray id_;
    QButtonGroup* group_;
    QVector<int> positions_;
};
