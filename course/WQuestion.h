#pragma once

#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QPixmap>

#include <array>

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

// One multiple-choice question of the exam page: its text, an optional picture and up to four
// options in shuffled positions. Option 0 is the correct one.
class WQuestion : public QWidget {
    Q_OBJECT
public:
    static constexpr int MaxOptions = 4;

    // number is 1-based; pictures are looked up in dataFolder.
    WQuestion(int number, const QJsonObject& question, const QDir& dataFolder, QWidget* parent = nullptr);

    // Fisher-Yates over the four grid positions, one fresh 32-bit value per step.
    static std::array<int, MaxOptions> Shuffle(QRandomGenerator& random);

    void Clear();
    // The index in "opts" of the chosen option, or -1 when none is chosen.
    int Answer() const;
    QByteArray Id() const { return id_; }
    QButtonGroup* Group() const { return group_; }
    // The grid position (row * 2 + column) of option k.
    int Position(int k) const { return positions_[size_t(k)]; }

private:
    QByteArray id_;
    QButtonGroup* group_;
    std::array<int, MaxOptions> positions_;
};
