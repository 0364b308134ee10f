#pragma once

#include <functional>

namespace platform {

enum class PHAuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

// Whether the app may read the photo library, from "photos.plist" in the
// device folder: key "status" (authorized when absent) and key "answer", what
// the user answers to a request (YES when absent).
class PHPhotoLibrary {
public:
    static PHAuthorizationStatus authorizationStatus();
    // Asks the user when the status is not determined (the answer is stored);
    // the handler runs once on a worker thread with the resulting status.
    static void requestAuthorization(std::function<void(PHAuthorizationStatus)> handler);
    // Writes the status and the answer to the next request (tests, the terminal).
    static bool setAuthorizationStatus(PHAuthorizationStatus status, bool answerToRequest = true);
};

}  // namespace platform
