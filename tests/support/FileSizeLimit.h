#pragma once

#include <QtGlobal>

// Makes every file this process writes stop growing at a size, as a full disk would, for one
// scope; writes past it come up short instead of ending the process. Only where the system
// has a per-process file size limit (not on Windows): check Active().
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool Active() const { return active_; }
    // Lifts the limit before the scope ends.
    void Lift();

    static bool Supported();

private:
    bool active_ = false;
    quint64 old_ = 0;
    void (*oldHandler_)(int) = nullptr;
};
