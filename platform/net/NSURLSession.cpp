/*
 * Keeps one session for the whole process and makes suspended tasks from it, moving the request,
 * queue and completion into each one.
 */
#include "platform/net/NSURLSession.h"

#include "platform/foundation/Singleton.h"

namespace platform {

std::shared_ptr<NSURLSession> NSURLSession::sharedSession() {
    static Singleton<NSURLSession> shared;
    return shared.get();
}

std::shared_ptr<NSURLSessionDataTask> NSURLSession::dataTaskWithRequest(NSURLRequest request,
                                                                        std::shared_ptr<DispatchQueue> queue,
                                                                        NSURLSessionDataTask::Completion completion) {
    // Key's constructor is private to this class, so make_shared can reach the public constructor
    // only through here.
    return std::make_shared<NSURLSessionDataTask>(NSURLSessionDataTask::Key{}, std::move(request), std::move(queue),
                                                  std::move(completion));
}

}  // namespace platform
