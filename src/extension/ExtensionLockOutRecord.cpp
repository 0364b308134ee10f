#include "extension/ExtensionLockOutRecord.h"

#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"
#include "platform/log/DDLog.h"
#include "store/EncFileManagement.h"

namespace kestrin::extension {

ExtensionLockOutRecord::ExtensionLockOutRecord(std::filesystem::path path, double lockSeconds)
    : path_(std::move(path)), lockSeconds_(lockSeconds) {}

std::filesystem::path ExtensionLockOutRecord::defaultPath() {
    return platform::DeviceFolder::appGroupContainer(EncFileManagement::kAppGroupIdentifier) / kFileName;
}

ExtensionLockOutRecord::State ExtensionLockOutRecord::read() const {
    State state;
    if (!platform::NSFileManager::fileExistsAtPath(path_)) return state;
    std::optional<platform::Value> root = platform::PropertyList::readFile(path_);
    const platform::Value::Dictionary* entries = root ? root->dictionary() : nullptr;
    std::optional<int64_t> count = entries ? (*root)[kCountKey].integer() : std::nullopt;
    std::optional<double> until = entries ? (*root)[kLockedUntilKey].real() : std::nullopt;
    if (count && until && *count >= 0 && std::isfinite(*until)) {
        state.count = static_cast<int>(std::min<int64_t>(*count, 1000));
        state.lockedUntil = *until;
        return state;
    }
    // Kept for a look; a damaged record never opens the way to more tries.
    std::filesystem::path aside = path_;
    aside += ".damaged";
    DDLogError("The extension's record of wrong passcodes is damaged; it is kept aside and a lock-out starts");
    platform::NSFileManager::removeItemAtPath(aside);
    platform::NSFileManager::moveItemAtPath(path_, aside);
    state.lockedUntil = platform::Clock::now() + lockSeconds_;
    write(state);
    return state;
}

void ExtensionLockOutRecord::write(const State& state) const {
    platform::Value::Dictionary entries;
    entries.emplace(kCountKey, static_cast<long long>(state.count));
    entries.emplace(kLockedUntilKey, state.lockedUntil);
    const platform::Bytes bytes =
        platform::PropertyList::write(platform::Value(std::move(entries)), platform::PropertyList::Format::XML);
    if (!platform::NSFileManager::writeAtomically(path_, bytes, platform::NSFileManager::Protection::Complete))
        DDLogError("The extension's record of wrong passcodes could not be written");
}

int ExtensionLockOutRecord::count() const { return read().count; }

void ExtensionLockOutRecord::setCount(int count) {
    State state = read();
    state.count = count;
    write(state);
}

std::optional<long> ExtensionLockOutRecord::remainingLockSeconds() const {
    const State state = read();
    const double left = std::min(state.lockedUntil - platform::Clock::now(), lockSeconds_);
    if (left <= 0) return std::nullopt;
    return static_cast<long>(std::ceil(left));
}

void ExtensionLockOutRecord::startLockOut() {
    State state = read();
    state.lockedUntil = platform::Clock::now() + lockSeconds_;
    write(state);
}

void ExtensionLockOutRecord::endLockOut() {
    State state = read();
    state.lockedUntil = 0;
    write(state);
}

}  // namespace kestrin::extension
