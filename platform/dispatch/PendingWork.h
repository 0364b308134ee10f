#pragma once

#include <atomic>

namespace platform {

// Counts work in flight off the main thread whose result comes back to the
// main queue (network transfers), so that a scripted run or a test can wait
// until it has landed. Each begin is matched by one end, after the result has
// been handled on the main queue. Callable from any thread.
class PendingWork {
public:
    static void begin();
    static void end();
    // The transfers in flight, less those waiting for the user's answer.
    static int count();

    // Held by the thread that carries a transfer counted by begin, while it
    // runs it.
    class Carrier {
    public:
        Carrier();
        ~Carrier();
        Carrier(const Carrier&) = delete;
        Carrier& operator=(const Carrier&) = delete;
    };

    // Held while the transfer that the calling thread carries waits for the
    // user's answer (a dialog shown): meanwhile it is not counted. Made on the
    // carrying thread; end() may come from any thread. Does nothing on a
    // thread that carries no transfer.
    class AnswerWait {
    public:
        AnswerWait();
        ~AnswerWait() { end(); }
        AnswerWait(const AnswerWait&) = delete;
        AnswerWait& operator=(const AnswerWait&) = delete;
        void end();

    private:
        std::atomic<bool> waiting_{false};
    };
};

}  // namespace platform
