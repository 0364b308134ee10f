#include "platform/foundation/NSBundle.h"

#include <unistd.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StringsFile.h"

#ifndef KESTRIN_DEFAULT_RESOURCES
#define KESTRIN_DEFAULT_RESOURCES "resources"
#endif

namespace platform {
namespace {

std::filesystem::path executableFolder() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self.parent_path();
}

std::filesystem::path defaultResourcePath() {
    if (const char* env = std::getenv("KESTRIN_RESOURCES"); env && *env) return env;
    // Installed layout: the resources beside the binaries.
    const auto installed = executableFolder() / ".." / "share" / "kestrin";
    if (NSFileManager::fileExistsAtPath(installed / "Info.plist")) return installed;
    return KESTRIN_DEFAULT_RESOURCES;
}

struct BundleState {
    std::mutex mutex;
    std::unique_ptr<NSBundle> main;
    std::filesystem::path overridePath;
    std::map<std::string, std::string> strings;
    bool stringsLoaded = false;
};

BundleState& state() {
    static BundleState s;
    return s;
}

}  // namespace

NSBundle::NSBundle(std::filesystem::path resourcePath) : resourcePath_(std::move(resourcePath)) {
    if (auto info = PropertyList::readFile(resourcePath_ / "Info.plist"); info && info->dictionary())
        info_ = std::move(*info);
}

NSBundle& NSBundle::mainBundle() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.main) {
        auto path = s.overridePath.empty() ? defaultResourcePath() : s.overridePath;
        s.main = std::make_unique<NSBundle>(std::move(path));
    }
    return *s.main;
}

void NSBundle::setResourcePath(const std::filesystem::path& path) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.overridePath = path;
    s.main.reset();
    s.strings.clear();
    s.stringsLoaded = false;
}

std::optional<std::filesystem::path> NSBundle::pathForResource(const std::string& name,
                                                               const std::string& extension) const {
    // A resource name never leaves the bundle's folder.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos ||
        extension.find('/') != std::string::npos)
        return std::nullopt;
    auto path = resourcePath_ / (extension.empty() ? name : name + "." + extension);
    if (!NSFileManager::fileExistsAtPath(path)) return std::nullopt;
    return path;
}

std::string NSBundle::bundleIdentifier() const {
    return info_["CFBundleIdentifier"].stringOr("com.tarsell.kestrin");
}

std::string NSLocalizedString(const std::string& key) {
    auto& bundle = NSBundle::mainBundle();
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.stringsLoaded) {
        s.stringsLoaded = true;
        if (auto bytes = NSFileManager::contentsAtPath(bundle.resourcePath() / "Localizable.strings"))
            s.strings = StringsFile::parse(toString(*bytes));
    }
    auto it = s.strings.find(key);
    return it == s.strings.end() ? key : it->second;
}

}  // namespace platform
