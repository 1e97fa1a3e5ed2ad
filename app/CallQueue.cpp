#include "app/CallQueue.h"

#include <QThread>

#include <condition_variable>

CallQueue::CallQueue(QObject* parent) : QObject(parent) {}

CallQueue::~CallQueue()
{
    // Calls still waiting are dropped here, after the thread that ran the others let go of the
    // queue; the lock orders the two for ThreadSanitizer when the running thread has ended.
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}

void CallQueue::Post(std::function<void()> call)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(std::move(call));
    }
    QMetaObject::invokeMethod(this, &CallQueue::RunNext, Qt::QueuedConnection);
}

void CallQueue::Await(std::function<void()> call)
{
    Q_ASSERT(thread() != QThread::currentThread()); // it would wait for itself

    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    Post([&] {
        call();
        std::lock_guard<std::mutex> lock(doneMutex);
        done = true;
        doneSignal.notify_one();
    });
    std::unique_lock<std::mutex> lock(doneMutex);
    while (!done)
        doneSignal.wait(lock);
}

void CallQueue::RunNext()
{
    std::function<void()> call;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (calls_.empty())
            return;
        call = std::move(calls_.front());
        calls_.pop_front();
    }
    call();
}
