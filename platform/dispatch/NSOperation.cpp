/*
 * Runs an operation's work at most once: start() claims the run with an atomic exchange, and a
 * cancelled operation goes straight to finished.
 */
#include "platform/dispatch/NSOperation.h"

#include <utility>

namespace platform {

NSOperation::NSOperation(Block block) : block_(std::move(block)) {}

void NSOperation::start() {
    if (started_.exchange(true)) return;
    if (!isCancelled()) {
        executing_ = true;
        main();
        executing_ = false;
    }
    finished_ = true;
}

void NSOperation::main() {
    if (block_) block_(*this);
}

}  // namespace platform
