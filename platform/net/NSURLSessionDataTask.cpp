#include "platform/net/NSURLSessionDataTask.h"

#include "platform/net/CurlTransfer.h"

namespace platform {

NSURLSessionDataTask::NSURLSessionDataTask(Key, NSURLRequest request, std::shared_ptr<DispatchQueue> queue,
                                           Completion completion)
    : request_(std::move(request)),
      queue_(queue ? std::move(queue) : DispatchQueue::main()),
      completion_(std::move(completion)) {}

void NSURLSessionDataTask::resume() {
    State expected = State::Suspended;
    if (!state_.compare_exchange_strong(expected, State::Running)) return;
    auto self = shared_from_this();
    DispatchQueue::global(DispatchPriority::Default)->async([self] { self->run(); });
}

void NSURLSessionDataTask::cancel() { cancelled_.store(true); }

void NSURLSessionDataTask::run() {
    auto data = std::make_shared<Bytes>();
    auto response = std::make_shared<NSHTTPURLResponse>();
    Error failure;
    std::optional<Error> error;
    if (!CurlTransfer::perform(request_, cancelled_, response.get(), data.get(), &failure)) {
        data->clear();
        error = std::move(failure);
    }
    auto self = shared_from_this();
    queue_->async([self, data, response, error] {
        self->state_.store(State::Completed);
        auto completion = std::move(self->completion_);
        self->completion_ = nullptr;
        if (completion) completion(*data, *response, error);
    });
}

}  // namespace platform
