#include "app/PictureQueue.h"

#include <QPointer>

PictureQueue::PictureQueue(Fetch fetch, QObject* parent) : QObject(parent), fetch_(std::move(fetch)) {}

void PictureQueue::Add(const QStringList& names)
{
    for (const QString& name : names) {
        if (asked_.contains(name))
            continue;
        asked_.insert(name);
        waiting_.append(name);
    }
    Pump();
}

void PictureQueue::Reset()
{
    asked_.clear();
    waiting_.clear();
    next_ = 0;
}

void PictureQueue::Pump()
{
    // A fetch that is done at once (the picture is on disk) calls back into here: the loop
    // below goes on instead, so a long list never deepens the stack.
    if (pumping_)
        return;
    pumping_ = true;
    while (running_ < AtOnce && next_ < waiting_.size()) {
        const QString name = waiting_.at(next_++);
        ++running_;
        QPointer<PictureQueue> self = this;
        fetch_(name, [self] {
            if (!self)
                return;
            --self->running_;
            self->Pump();
        });
    }
    if (next_ == waiting_.size()) {
        waiting_.clear();
        next_ = 0;
    }
    pumping_ = false;
}
