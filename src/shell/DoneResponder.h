#pragma once

namespace kestrin {

// A screen that closes itself (and what it presented) on a "done" request
// from a screen it pushed. Main thread.
class DoneResponder {
public:
    virtual ~DoneResponder() = default;
    virtual void done() = 0;
};

}  // namespace kestrin
