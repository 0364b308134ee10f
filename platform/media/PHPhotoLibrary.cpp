/*
 * Keeps the photo access status and the prepared answer to a request in one property list. Nothing
 * is cached: each call reads the file again, and a change rewrites the whole dictionary, so other
 * keys in it survive.
 */
#include "platform/media/PHPhotoLibrary.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"

namespace platform {
namespace {

std::filesystem::path settingsFile() { return DeviceFolder::home() / "photos.plist"; }

// A missing file, or one whose root is not a dictionary, counts as empty settings, so the callers'
// defaults apply.
Value storedLibrarySettings() {
    auto stored = PropertyList::readFile(settingsFile());
    if (!stored || !stored->dictionary()) return Value(Value::Dictionary{});
    return *stored;
}

}  // namespace

PHAuthorizationStatus PHPhotoLibrary::authorizationStatus() {
    const auto status = storedLibrarySettings()["status"].integerOr(3);
    // A number outside the enum is not cast: a stored 7 reads as Authorized, like an absent key.
    return status >= 0 && status <= 3 ? static_cast<PHAuthorizationStatus>(status) : PHAuthorizationStatus::Authorized;
}

void PHPhotoLibrary::requestAuthorization(std::function<void(PHAuthorizationStatus)> handler) {
    auto status = authorizationStatus();
    // Only this status consults the answer. After setAuthorizationStatus(NotDetermined, false), a
    // request stores 2 and hands Denied to the handler.
    if (status == PHAuthorizationStatus::NotDetermined) {
        auto settings = storedLibrarySettings();
        status = settings["answer"].boolOr(true) ? PHAuthorizationStatus::Authorized : PHAuthorizationStatus::Denied;
        settings.set("status", static_cast<int64_t>(status));
        PropertyList::writeFile(settings, settingsFile(), PropertyList::Format::XML);
    }
    if (!handler) return;
    DispatchQueue::global(DispatchPriority::Default)->async([handler = std::move(handler), status] { handler(status); });
}

bool PHPhotoLibrary::setAuthorizationStatus(PHAuthorizationStatus status, bool answerToRequest) {
    auto settings = storedLibrarySettings();
    settings.set("status", static_cast<int64_t>(status));
    settings.set("answer", answerToRequest);
    return PropertyList::writeFile(settings, settingsFile(), PropertyList::Format::XML);
}

}  // namespace platform
