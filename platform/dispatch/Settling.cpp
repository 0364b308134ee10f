#include "platform/dispatch/Settling.h"

#include "platform/dispatch/BackgroundWork.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/dispatch/PendingWork.h"

namespace platform {

bool Settling::isSettled() {
    // The workers are looked at before the main queue: work posts its result
    // to the main queue before it stops counting, so a result is never missed
    // between the two looks.
    return BackgroundWork::busyCount() == 0 && PendingWork::count() == 0 && !mainQueueHasDueWork();
}

std::string Settling::describeDue() {
    std::string text = BackgroundWork::describeBusy();
    auto add = [&text](const std::string& part) {
        if (!text.empty()) text += ", ";
        text += part;
    };
    if (const int transfers = PendingWork::count(); transfers > 0)
        add("network transfers (" + std::to_string(transfers) + ")");
    if (mainQueueHasDueWork()) add("main queue");
    return text;
}

bool Settling::settle(double timeoutSeconds, std::string* due) {
    if (MainRunLoop::runUntil(isSettled, timeoutSeconds)) return true;
    if (due) *due = describeDue();
    return false;
}

}  // namespace platform
