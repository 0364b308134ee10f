/*
 * Joins a wrong code with an optional photo and passes both to WrongLoginItems, directly or from
 * the camera's callback.
 */
#include "auth/BreakInRecorder.h"

#include "auth/BreakInCamera.h"
#include "auth/WrongLoginItems.h"
#include "platform/foundation/Date.h"

namespace kestrin {

void BreakInRecorder::recordWrongCode(const std::shared_ptr<const BreakInCamera>& camera, const std::string& code) {
    // Taken before the capture, so the record carries the time of typing and not the photo's
    // arrival.
    const platform::Date when = platform::Date::now();
    if (!camera || !camera->isAvailable()) {
        WrongLoginItems::sharedInstance()->addWrongLoginWithPassword(code, when, std::nullopt);
        return;
    }
    camera->captureWithCompletion([code, when](std::optional<platform::Bytes> photo) {
        WrongLoginItems::sharedInstance()->addWrongLoginWithPassword(code, when, photo);
    });
}

}  // namespace kestrin
