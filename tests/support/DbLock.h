#pragma once

#include <QString>

// Another program holding a database file's lock, as a database browser with an open
// transaction or a backup tool does: a second connection (its own file descriptor, so the
// system's locks count it as another owner) in an exclusive transaction until Release.
class DbLock {
public:
    explicit DbLock(const QString& file);
    ~DbLock();
    DbLock(const DbLock&) = delete;
    DbLock& operator=(const DbLock&) = delete;

    // Whether the exclusive lock is held.
    bool Held() const { return held_; }
    void Release();

private:
    QString name_;
    bool held_ = false;
};
