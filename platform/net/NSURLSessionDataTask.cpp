#include "platform/net/NSURLSessionDataTask.h"

#include "platform/dispatch/PendingWork.h"
#include "platform/net/CurlTransfer.h"

namespace platform {

namespace {

// One PendingWork for as long as it lives.
struct PendingMark {
    PendingMark() { PendingWork::begin(); }
    ~PendingMark() { PendingWork::end(); }
    PendingMark(const PendingMark&) = delete;
    PendingMark& operator=(const PendingMark&) = delete;
};

}  // namespace

NSURLSessionDataTask::NSURLSessionDataTask(Key, NSURLRequest request, std::shared_ptr<DispatchQueue> queue,
                                           Completion completion)
    : request_(std::move(request)),
      queue_(queue ? std::move(queue) : DispatchQueue::main()),
      completion_(std::move(completion)) {}

void NSURLSessionDataTask::resume() {
    State expected = State::Suspended;
    if (!state_.compare_exchange_strong(expected, State::Running)) return;
    // The network library is loaded by the first request, on the thread that
    // sends it (the main thread) rather than on a worker that may end, unless
    // a NetworkLibraryPreparation of the app's start has loaded it already
    // (or is loading it: the request then waits for the rest).
    CurlTransfer::globalInit();
    // Pending from here until the completion has run or its queue let it go.
    std::shared_ptr<void> pending = std::make_shared<PendingMark>();
    auto self = shared_from_this();
    DispatchQueue::global(DispatchPriority::Default)->async([self, pending] { self->run(pending); });
}

void NSURLSessionDataTask::cancel() { cancelled_.store(true); }

void NSURLSessionDataTask::run(std::shared_ptr<void> pending) {
    auto data = std::make_shared<Bytes>();
    auto response = std::make_shared<NSHTTPURLResponse>();
    Error failure;
    std::optional<Error> error;
    if (!CurlTransfer::perform(request_, cancelled_, response.get(), data.get(), &failure)) {
        data->clear();
        error = std::move(failure);
    }
    auto self = shared_from_this();
    queue_->async([self, data, response, error, pending = std::move(pending)] {
        self->state_.store(State::Completed);
        auto completion = std::move(self->completion_);
        self->completion_ = nullptr;
        if (completion) completion(*data, *response, error);
    });
}

}  // namespace platform
