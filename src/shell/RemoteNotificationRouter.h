#pragma once

#include "platform/foundation/Value.h"

namespace kestrin {

// A remote notification's payload: one whose "type" is the text "push" is
// shown to the user as an alert ("title" as title, the "alert" text of the
// "aps" dictionary as message, one "OK"); any other is posted as
// "cloudkitPushNotification" with the payload as user info. Values of the
// wrong kind (a "title" that is no text, an "aps" that is no dictionary)
// count as absent. Main thread.
class RemoteNotificationRouter {
public:
    enum class Route { Alert, CloudKit };
    static Route didReceiveRemoteNotification(const platform::Value& payload);
};

}  // namespace kestrin
