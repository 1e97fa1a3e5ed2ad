#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <mutex>

class QFile;
class QNetworkReply;

// What both downloaders decide between two requests for one file: whether an answer continues
// the bytes on disk, whether it ended at the server's end of the file, and how a restart that
// brought nothing is paced. A host that answers every request at once with the same failure
// would otherwise be asked again at full speed for good.
class Restarts {
public:
    // Why a file starts again from byte 0.
    enum class Cause {
        ServerError,  // 500: the host asks for a fresh copy
        BadRequest,   // 400: the host cannot serve from the offset asked
        NotContinued, // the answer does not continue the bytes on disk
    };

    // A byte of the file arrived: every cause may discard the file once more.
    void Progress();
    // A restart from byte 0 for `cause`: true the first time since the last byte arrived (the
    // file is discarded then and asked for again at once), false after that (it is empty
    // already, and the restart is a failed attempt that waits the pause).
    bool Discard(Cause cause);

    // A request for the file from `start` bytes (header included) goes out: its answer is checked
    // afresh. `lock` (may be null) guards the file.
    void Begin(QFile& file, qint64 start, std::mutex* lock);
    // Whether what the current 2xx answer brought may be stored now, for a file of `total`
    // bytes: false while too little of it arrived to check it, and once it was refused
    // (Spliced(); the caller aborts it then).
    bool Admit(QNetworkReply& reply, qint64 total);
    bool Checked() const { return checked_; }
    bool Spliced() const { return spliced_; }
    qint64 Start() const { return start_; }

    // Whether a 2xx answer that stored `stored` bytes came whole: its length was announced and
    // all of it arrived, so the host's file ends there.
    static bool Whole(const QNetworkReply& reply, qint64 stored);

    // The player's growing pause before attempt number `attempt` over `hosts` host pairs, in
    // 100 ms steps: 0.2 s for the first round over every host pair, up to 2 s.
    static int PauseSteps(int attempt, int hosts);
    // Waits `steps` pauses of 100 ms, ending early once go() turns false; returns go().
    static bool Pause(int steps, const std::function<bool()>& go);

private:
    enum class Answer { Continues, Spliced, Undecided };
    // Whether a 2xx answer to a request from `start` (bytes present, header included) continues
    // a file of `total` bytes whose header on disk is `head`: a Content-Range must begin at
    // `start`; without one the length the host says it sends must fit in what the file lacks
    // (more means it began before `start`, or it is another file), and its first bytes must
    // not be a header like the file's own (a host that served from byte 0). Undecided while
    // too few bytes have arrived to compare.
    static Answer Check(QNetworkReply& reply, qint64 start, qint64 total, const QByteArray& head);
    // The header of a cache file that holds `present` bytes, as `Check` compares it: empty
    // while the file does not hold all of it. The file's position is kept; `lock` (may be
    // null) guards the file.
    static QByteArray Head(QFile& file, qint64 present, std::mutex* lock);

    unsigned discarded_ = 0; // a bit per Cause
    qint64 start_ = 0;       // bytes present when the current request was issued
    QByteArray head_;        // the file's header then
    bool checked_ = false;   // the current answer was checked to continue the file
    bool spliced_ = false;   // it did not: nothing of it was stored
};
