#include "app/CallQueue.h"

#include <QThread>

#include <condition_variable>

#if defined(__SANITIZE_THREAD__)
#define VARNIO_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VARNIO_UNDER_TSAN 1
#endif
#endif
#ifdef VARNIO_UNDER_TSAN
#include <sanitizer/tsan_interface.h>
// The queue itself may be made on one thread while the one it runs on is already running, and
// its first call is that thread's first touch of it: the post is announced to ThreadSanitizer
// as a release on the queue and the run as an acquire, the order Qt's event queue gives.
#define VARNIO_TSAN_RELEASE(a) __tsan_release(a)
#define VARNIO_TSAN_ACQUIRE(a) __tsan_acquire(a)
#else
#define VARNIO_TSAN_RELEASE(a) (void)(a)
#define VARNIO_TSAN_ACQUIRE(a) (void)(a)
#endif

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
    VARNIO_TSAN_RELEASE(this);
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
    VARNIO_TSAN_ACQUIRE(this);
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
