/*
 * Fetches one help page and reports it, or an error, through a completion on the main queue.
 * download() starts the task at once and returns a handle whose use is cancel(). The handle and
 * the task's handler share a State, so the handler can see a cancellation and still works after
 * the handle is gone.
 */
#include "shell/HelpPageDownloader.h"

#include "items/TextFormat.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/net/NSURLError.h"
#include "platform/net/NSURLSession.h"
#include "shell/HelpPageHTML.h"

namespace kestrin {

// Changed on the main queue by the handler, so cancel() belongs there too; there is no lock.
struct HelpPageDownloader::State {
    std::shared_ptr<platform::NSURLSessionDataTask> task;
    Completion completion;
    bool cancelled = false;
};

std::shared_ptr<HelpPageDownloader> HelpPageDownloader::download(const std::string& url, Completion completion) {
    platform::assertMainQueue();
    auto downloader = std::make_shared<HelpPageDownloader>();
    auto state = std::make_shared<State>();
    state->completion = std::move(completion);
    downloader->state_ = state;

    platform::NSURLRequest request(url, platform::NSURLRequestCachePolicy::ReloadIgnoringLocalCacheData,
                                   kTimeoutSeconds);
    request.maxBodyBytes = kMaxPageBytes;
    // The state, not the downloader, goes into the task: dropping the
    // downloader cancels nothing by itself, cancel() does.
    state->task = platform::NSURLSession::sharedSession()->dataTaskWithRequest(
        std::move(request), platform::DispatchQueue::main(),
        [state](const platform::Bytes& data, const platform::NSHTTPURLResponse& response,
                const std::optional<platform::Error>& error) {
            // The state holds the task and the task's handler holds the state; letting go of the
            // task here breaks that cycle.
            state->task.reset();
            if (state->cancelled || !state->completion) return;
            // Taken out before the call, so it runs at most once and may itself call cancel() or
            // drop the downloader.
            auto completion = std::move(state->completion);
            state->completion = nullptr;
            if (error) {
                completion(std::nullopt, error);
                return;
            }
            // Reached when the transfer itself worked. Any status but 200 is an error, so the body
            // of a 404 page is not shown as help.
            if (response.statusCode != 200) {
                completion(std::nullopt,
                           platform::Error::withDescription(
                               platform::NSURLErrorDomain, platform::NSURLErrorUnknown,
                               TextFormat::fillFormat(platform::NSLocalizedString(kBadStatusMessage),
                                                      {std::to_string(response.statusCode)})));
                return;
            }
            auto text = HelpPageHTML::decode(data, response.textEncodingName());
            if (!text) {
                completion(std::nullopt, platform::Error::withDescription(platform::NSURLErrorDomain,
                                                                          platform::NSURLErrorUnknown,
                                                                          platform::NSLocalizedString(kBadCharsetMessage)));
                return;
            }
            // The address passed on is the response's, which after a redirect differs from the one
            // asked for.
            completion(Page{std::move(*text), response.url}, std::nullopt);
        });
    // Started after the task is stored, so cancel() has a task to stop.
    state->task->resume();
    return downloader;
}

void HelpPageDownloader::cancel() {
    if (!state_) return;
    state_->cancelled = true;
    // Frees what the completion captured without waiting for the handler. If the handler still
    // runs, it finds the flag set and reports nothing, so the caller hears no error for its own
    // cancellation.
    state_->completion = nullptr;
    if (state_->task) state_->task->cancel();
}

}  // namespace kestrin
