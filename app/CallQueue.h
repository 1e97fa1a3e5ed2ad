#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

// Calls handed to the thread an object lives on, run there one by one in the order posted.
// The calls and what they carry wait in this queue under a std::mutex, so ThreadSanitizer sees
// each hand-over from the posting thread to the running one; Qt's event queue, which it cannot
// see into, carries only a wake-up without data.
class CallQueue : public QObject {
public:
    // Runs the calls on the thread of parent, and moves with it (without a parent: on the
    // thread it is moved to).
    explicit CallQueue(QObject* parent = nullptr);
    ~CallQueue() override;

    // From any thread.
    void Post(std::function<void()> call);
    // From another thread than this object's: posts the call and returns once it ran.
    void Await(std::function<void()> call);

private:
    void RunNext();

    std::mutex mutex_;
    std::deque<std::function<void()>> calls_;
};
