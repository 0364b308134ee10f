#pragma once

#include <memory>
#include <vector>

#include "shell/KestrinAppDeviceFamilyModel.h"

namespace kestrin {

// Groups the maker's editions by device family. This build lists the Mac
// family, then the Android one, one edition each. Main thread.
class KestrinAppDeviceFamilyFactory {
public:
    // Family titles (localisation keys).
    static constexpr const char* kIOSFamily = "iPhone, iPad & iPod Touch";
    static constexpr const char* kMacFamily = "Mac";
    static constexpr const char* kAndroidFamily = "Android";
    static constexpr const char* kWindowsFamily = "Windows";

    // The families to show, made anew on every call.
    static std::vector<std::shared_ptr<KestrinAppDeviceFamilyModel>> availableAppsFamilies();
    static std::shared_ptr<KestrinAppDeviceFamilyModel> macApps();
    static std::shared_ptr<KestrinAppDeviceFamilyModel> androidApps();
};

}  // namespace kestrin
