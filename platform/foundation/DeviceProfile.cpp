/*
 * Keeps one profile for the process: the first current() reads the device folder's plist over the
 * defaults, and later calls answer the cached copy until reload() or setCurrent() intervenes.
 * save() writes the file and leaves the cached copy alone. The file's path is asked of
 * DeviceFolder at each read or write, while the cached profile stays the old device's until a
 * reload().
 */
#include "platform/foundation/DeviceProfile.h"

#include <mutex>

#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/PropertyList.h"

namespace platform {
namespace {

struct ProfileState {
    std::mutex mutex;
    bool loaded = false;
    DeviceProfile profile;
};

ProfileState& profileState() {
    static ProfileState s;
    return s;
}

std::filesystem::path profileFile() { return DeviceFolder::home() / "device.plist"; }

DeviceProfile readProfile() {
    DeviceProfile p;
    auto stored = PropertyList::readFile(profileFile());
    // A missing file, or one whose root is no dictionary, gives the plain defaults.
    if (!stored || !stored->dictionary()) return p;
    const Value& v = *stored;
    // Text other than "pad" means a phone; a value that is no string keeps the default.
    if (const auto* idiom = v["idiom"].string()) p.idiom = *idiom == "pad" ? DeviceProfile::Idiom::Pad : DeviceProfile::Idiom::Phone;
    // Each member's default is passed as its own fallback, so a partial file changes just the keys
    // it holds.
    p.screenWidth = v["screenWidth"].realOr(p.screenWidth);
    p.screenHeight = v["screenHeight"].realOr(p.screenHeight);
    p.scale = v["scale"].realOr(p.scale);
    p.name = v["name"].stringOr(p.name);
    p.model = v["model"].stringOr(p.model);
    p.localizedModel = v["localizedModel"].stringOr(p.localizedModel);
    p.systemVersion = v["systemVersion"].stringOr(p.systemVersion);
    p.machine = v["hw.machine"].stringOr(p.machine);
    p.hwModel = v["hw.model"].stringOr(p.hwModel);
    p.cameraAvailable = v["cameraAvailable"].boolOr(p.cameraAvailable);
    p.iCloudAccountAvailable = v["iCloudAccountAvailable"].boolOr(p.iCloudAccountAvailable);
    p.iCloudAccountName = v["iCloudAccountName"].stringOr(p.iCloudAccountName);
    p.wifiInterface = v["wifiInterface"].stringOr(p.wifiInterface);
    return p;
}

}  // namespace

const DeviceProfile& DeviceProfile::current() {
    auto& s = profileState();
    std::lock_guard lock(s.mutex);
    if (!s.loaded) {
        s.profile = readProfile();
        s.loaded = true;
    }
    return s.profile;
}

void DeviceProfile::reload() {
    auto& s = profileState();
    std::lock_guard lock(s.mutex);
    // Nothing is read here: the next current() does that, and the old values stay in place until
    // then.
    s.loaded = false;
}

void DeviceProfile::setCurrent(const DeviceProfile& profile) {
    auto& s = profileState();
    std::lock_guard lock(s.mutex);
    s.profile = profile;
    // Marked as loaded so that the next current() does not read the file over it.
    s.loaded = true;
}

bool DeviceProfile::save(const DeviceProfile& p) {
    Value v;
    v.set("idiom", p.idiom == Idiom::Pad ? "pad" : "phone");
    v.set("screenWidth", p.screenWidth);
    v.set("screenHeight", p.screenHeight);
    v.set("scale", p.scale);
    v.set("name", p.name);
    v.set("model", p.model);
    v.set("localizedModel", p.localizedModel);
    v.set("systemVersion", p.systemVersion);
    v.set("hw.machine", p.machine);
    v.set("hw.model", p.hwModel);
    v.set("cameraAvailable", p.cameraAvailable);
    v.set("iCloudAccountAvailable", p.iCloudAccountAvailable);
    v.set("iCloudAccountName", p.iCloudAccountName);
    // Left out when empty; reading the file back then yields the same empty default.
    if (!p.wifiInterface.empty()) v.set("wifiInterface", p.wifiInterface);
    return PropertyList::writeFile(v, profileFile(), PropertyList::Format::XML);
}

}  // namespace platform
