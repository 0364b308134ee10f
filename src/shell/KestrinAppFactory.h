#pragma once

#include <memory>
#include <string>

#include "shell/KestrinAppModel.h"

namespace kestrin {

// The maker's editions of the product for other platforms, one record each,
// made anew on every call. Main thread.
class KestrinAppFactory {
public:
    static constexpr const char* kTrackingFormat = "?utm_source=%@&utm_medium=popup&utm_campaign=%@";
    static constexpr const char* kTrackingCampaign = "other-apps";
    // The desktop edition's page; the campaign query follows it.
    static constexpr const char* kMacPage = "https://kestrin.example/desktop/";
    // The Android edition's page, with a campaign query of its own.
    static constexpr const char* kAndroidPage =
        "https://kestrin.example/android/?utm_source=kestrin-iOS&utm_medium=other-apps&utm_campaign=android";
    // Localisation keys.
    static constexpr const char* kMacTitle = "Kestrin for Mac";
    static constexpr const char* kMacDescription =
        "Your vault on your Mac: the same items, kept in step with your iPhone and iPad.";
    static constexpr const char* kAndroidTitle = "Kestrin for Android";
    static constexpr const char* kAndroidDescription =
        "Your vault on your Android phone and tablet, opened with the same passcode.";

    // The campaign query appended to the maker's pages: the running edition's
    // analytics source name and kTrackingCampaign.
    static std::string trackingURL();
    static std::shared_ptr<KestrinAppModel> macApp();
    static std::shared_ptr<KestrinAppModel> androidApp();
};

}  // namespace kestrin
