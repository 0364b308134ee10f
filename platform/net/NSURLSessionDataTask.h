#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Bytes.h"
#include "platform/foundation/Error.h"
#include "platform/net/NSHTTPURLResponse.h"
#include "platform/net/NSURLRequest.h"

namespace platform {

// One GET of a URL session. Made suspended by NSURLSession; `resume` runs the
// transfer on a global queue of default priority and then calls the
// completion exactly once, on the queue given to the session: with the body,
// the response head and no error when an HTTP answer arrived (any status;
// callers judge the status), or with an error in NSURLErrorDomain and an
// empty body otherwise (NSURLErrorCancelled after `cancel`). The task keeps
// itself alive until its completion has run, and counts as PendingWork from
// `resume` until then. Callable from any thread.
class NSURLSessionDataTask : public std::enable_shared_from_this<NSURLSessionDataTask> {
public:
    using Completion =
        std::function<void(const Bytes& data, const NSHTTPURLResponse& response, const std::optional<Error>& error)>;
    enum class State { Suspended, Running, Completed };

    // Starts the transfer; later calls do nothing.
    void resume();
    // Ends a transfer that has not completed; its completion reports
    // NSURLErrorCancelled. A task cancelled before `resume` completes when resumed.
    void cancel();

    State state() const { return state_.load(); }
    const NSURLRequest& request() const { return request_; }

    struct Key {
    private:
        friend class NSURLSession;
        Key() = default;
    };
    NSURLSessionDataTask(Key, NSURLRequest request, std::shared_ptr<DispatchQueue> queue, Completion completion);
    NSURLSessionDataTask(const NSURLSessionDataTask&) = delete;
    NSURLSessionDataTask& operator=(const NSURLSessionDataTask&) = delete;

private:
    void run(std::shared_ptr<void> pending);

    const NSURLRequest request_;
    const std::shared_ptr<DispatchQueue> queue_;
    Completion completion_;
    std::atomic<State> state_{State::Suspended};
    std::atomic<bool> cancelled_{false};
};

}  // namespace platform
