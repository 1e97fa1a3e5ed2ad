#pragma once

#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>

// The pictures of the open course, fetched a few at a time and each name once per opening: a
// document may name hundreds of thousands, and every request held at once costs memory however
// slowly the server answers.
class PictureQueue : public QObject {
    Q_OBJECT
public:
    // fetch gets a name and what to call once it is done with it (at once or later).
    using Fetch = std::function<void(const QString& name, std::function<void()> done)>;
    static constexpr int AtOnce = 4;

    PictureQueue(Fetch fetch, QObject* parent = nullptr);

    // Names not yet asked for in this opening wait for their turn.
    void Add(const QStringList& names);
    // A new opening: the waiting names are dropped and every name may be asked for again.
    void Reset();

    int Waiting() const { return waiting_.size() - next_; }
    int Running() const { return running_; }

private:
    void Pump();

    Fetch fetch_;
    QSet<QString> asked_;
    QStringList waiting_;
    int next_ = 0; // the first name of waiting_ not yet handed to fetch_
    int running_ = 0;
    bool pumping_ = false;
};
