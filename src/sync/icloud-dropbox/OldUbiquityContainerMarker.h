#pragma once

#include <string>
#include <string_view>

namespace kestrin {

// The app's cloud container identifiers, the current one tried first, and
// the folder name under which the device keeps the older container: its
// identifier (the one that begins with the team identifier) with every "."
// replaced by "~". A path that holds that name belongs to the older
// container, not to the store's tree.
class OldUbiquityContainerMarker {
public:
    static constexpr const char* kContainerIdentifier = "iCloud.com.tarsell.qx.kestrin";
    static constexpr const char* kOldContainerIdentifier = "QJ7ZN4RT2X.com.tarsell.qx.kestrin";

    // "QJ7ZN4RT2X~com~tarsell~qx~kestrin".
    static std::string marker();
    // The identifier's folder name on the device: every "." becomes "~".
    static std::string folderNameForIdentifier(std::string_view identifier);
    // Whether the path holds the marker, ignoring case and accents.
    static bool pathComesFromOldContainer(std::string_view path);
};

}  // namespace kestrin
