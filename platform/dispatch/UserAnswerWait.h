#pragma once

#include "platform/dispatch/BackgroundWork.h"
#include "platform/dispatch/PendingWork.h"

namespace platform {

// Held by work off the main thread while it waits for the user's answer to
// something shown on the screen (a credential dialog): meanwhile that work
// and the network transfer it carries are not due, so that a scripted run
// settles with the dialog up and can answer it. Made on the waiting thread.
// The answer calls end() on the main queue before it wakes the work, so that
// the work counts again before the main queue next looks; the destructor ends
// it too.
class UserAnswerWait {
public:
    UserAnswerWait() = default;
    UserAnswerWait(const UserAnswerWait&) = delete;
    UserAnswerWait& operator=(const UserAnswerWait&) = delete;

    // Any thread; later calls do nothing.
    void end() {
        work_.end();
        transfer_.end();
    }

private:
    BackgroundWork::AnswerWait work_;
    PendingWork::AnswerWait transfer_;
};

}  // namespace platform
