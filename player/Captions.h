#pragma once

#include "player/Subtitles.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVector>

class BButton;
class MCaption;

// The learner's side of captions: which stream of the playing item is shown (or none), the
// control bar's "CC" button and its menu, the "C" key, and the stored choice "ccap", which
// names a language so that it carries over to every item with a stream in it. Reads the
// engine's subtitles a few times a second while an item shows.
class Captions : public QObject {
    Q_OBJECT
public:
    Captions(MCaption* overlay, BButton* button, QObject* parent = nullptr);

    void SetSource(Subtitles* source);
    // The streams of the item that opens; picks the stored language's stream when it has one.
    void SetStreams(const QVector<CaptionStream>& streams);
    // Whether an item is on screen; captions show only then.
    void SetActive(bool active);

    void Toggle();           // the button's click and the "C" key
    void Choose(int choice); // an index into Streams(), or -1 for off
    void Menu(const QPoint& globalPos);

    const QVector<CaptionStream>& Streams() const { return streams_; }
    int Chosen() const { return chosen_; }
    // The menu's name of a stream: its title and language, or a number when untagged.
    static QString Name(const CaptionStream& stream, int number);

private:
    void Store(const QString& value);
    void Refresh();
    void Tick();

    MCaption* overlay_;
    BButton* button_;
    QPointer<Subtitles> source_;
    QVector<CaptionStream> streams_;
    int chosen_ = -1;
    QString last_; // the language shown before captions went off, for the next toggle
    bool active_ = false;
    QTimer timer_;
};
