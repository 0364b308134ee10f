/*
 * Builds the notification during the call and defers only the posting: the queued closure holds it
 * until the main run loop reaches it.
 */
#include "platform/dispatch/MainQueueNotification.h"

#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/NSNotificationCenter.h"

namespace platform {

void postNotificationOnMainQueue(const std::string& name, const void* object, const Value& userInfo) {
    MainRunLoop::enqueue([notification = NSNotification{name, object, userInfo}] {
        NSNotificationCenter::defaultCenter().postNotification(notification);
    });
}

}  // namespace platform
