/*
 * Finds resource files and localized strings through one main bundle, built on first use from the
 * override paths or, without them, from the environment and the defaults. Strings tables are
 * parsed on first lookup and cached beside the bundle under the same mutex. Either setter drops
 * the bundle and the cached strings together, so a reference from an earlier mainBundle() call
 * must not be used after it.
 */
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
#ifndef KESTRIN_GENERATED_RESOURCES
#define KESTRIN_GENERATED_RESOURCES ""
#endif

namespace platform {
namespace {

// For /opt/k/bin/app this is /opt/k/bin. When the link cannot be read the path is empty, and the
// installed layout is then looked for relative to the working directory.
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

std::filesystem::path defaultGeneratedResourcePath() {
    // Unlike KESTRIN_RESOURCES, a variable that is set but empty counts: it turns the generated
    // folder off even when the build names one.
    if (const char* env = std::getenv("KESTRIN_GENERATED_RESOURCES")) return env;
    return KESTRIN_GENERATED_RESOURCES;
}

struct BundleState {
    std::mutex mutex;
    std::unique_ptr<NSBundle> main;
    std::filesystem::path overridePath;
    // Unset means the default; an empty path inside means no generated folder.
    std::optional<std::filesystem::path> overrideGeneratedPath;
    // Filled by NSLocalizedString from the resource folder alone; localizedStringForKey keeps its
    // own copy of that file in `tables`.
    std::map<std::string, std::string> strings;
    bool stringsLoaded = false;
    // Other tables, by file path.
    std::map<std::filesystem::path, std::map<std::string, std::string>> tables;
};

BundleState& bundleState() {
    static BundleState s;
    return s;
}

}  // namespace

NSBundle::NSBundle(std::filesystem::path resourcePath, std::filesystem::path generatedResourcePath)
    : resourcePath_(std::move(resourcePath)), generatedResourcePath_(std::move(generatedResourcePath)) {
    if (auto info = PropertyList::readFile(resourcePath_ / "Info.plist"); info && info->dictionary())
        info_ = std::move(*info);
}

NSBundle& NSBundle::mainBundle() {
    auto& s = bundleState();
    std::lock_guard lock(s.mutex);
    if (!s.main) {
        auto path = s.overridePath.empty() ? defaultResourcePath() : s.overridePath;
        auto generated = s.overrideGeneratedPath.value_or(defaultGeneratedResourcePath());
        s.main = std::make_unique<NSBundle>(std::move(path), std::move(generated));
    }
    return *s.main;
}

void NSBundle::setResourcePath(const std::filesystem::path& path) {
    auto& s = bundleState();
    std::lock_guard lock(s.mutex);
    s.overridePath = path;
    s.main.reset();
    s.strings.clear();
    s.stringsLoaded = false;
    s.tables.clear();
}

void NSBundle::setGeneratedResourcePath(const std::optional<std::filesystem::path>& path) {
    auto& s = bundleState();
    std::lock_guard lock(s.mutex);
    s.overrideGeneratedPath = path;
    s.main.reset();
    s.strings.clear();
    s.stringsLoaded = false;
    s.tables.clear();
}

std::optional<std::filesystem::path> NSBundle::pathForResource(const std::string& name,
                                                               const std::string& extension) const {
    // A resource name never leaves the bundle's folder.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos ||
        extension.find('/') != std::string::npos)
        return std::nullopt;
    const auto file = extension.empty() ? name : name + "." + extension;
    // The resource folder comes first, so a generated file of the same name is found only when
    // this one lacks it.
    if (auto path = resourcePath_ / file; NSFileManager::fileExistsAtPath(path)) return path;
    if (generatedResourcePath_.empty()) return std::nullopt;
    if (auto path = generatedResourcePath_ / file; NSFileManager::fileExistsAtPath(path)) return path;
    return std::nullopt;
}

std::string NSBundle::bundleIdentifier() const {
    return info_["CFBundleIdentifier"].stringOr("com.tarsell.kestrin");
}

std::string NSBundle::localizedStringForKey(const std::string& key, const std::string& value,
                                           const std::string& table) const {
    const std::string name = table.empty() ? "Localizable" : table;
    // Answered when the table or the key is missing: the caller's value, or the key itself when
    // that is empty.
    const auto fallback = value.empty() ? key : value;
    const auto path = pathForResource(name, "strings");
    if (!path) return fallback;
    auto& s = bundleState();
    std::lock_guard lock(s.mutex);
    auto found = s.tables.find(*path);
    if (found == s.tables.end()) {
        std::map<std::string, std::string> entries;
        if (auto bytes = NSFileManager::contentsAtPath(*path)) entries = StringsFile::parse(toString(*bytes));
        // A file that could not be read is cached as an empty table, so it is not tried again
        // until a setter clears the cache.
        found = s.tables.emplace(*path, std::move(entries)).first;
    }
    auto it = found->second.find(key);
    return it == found->second.end() ? fallback : it->second;
}

std::string NSLocalizedString(const std::string& key) {
    // Fetched before the lock below, because mainBundle() takes the same non-recursive mutex and
    // would deadlock inside it.
    auto& bundle = NSBundle::mainBundle();
    auto& s = bundleState();
    std::lock_guard lock(s.mutex);
    if (!s.stringsLoaded) {
        // Set before the read, so a missing file is tried once and its keys then answer
        // themselves.
        s.stringsLoaded = true;
        if (auto bytes = NSFileManager::contentsAtPath(bundle.resourcePath() / "Localizable.strings"))
            s.strings = StringsFile::parse(toString(*bytes));
    }
    auto it = s.strings.find(key);
    return it == s.strings.end() ? key : it->second;
}

}  // namespace platform
