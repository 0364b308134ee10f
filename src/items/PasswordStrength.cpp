/*
 * Keeps the registered checker in a function-local slot that is read and replaced under one mutex,
 * and builds the localised tool tip.
 */
#include "items/PasswordStrength.h"

#include <mutex>

#include "items/TextFormat.h"
#include "platform/foundation/NSBundle.h"

namespace kestrin {

namespace {
std::mutex& checkerMutex() {
    static std::mutex mutex;
    return mutex;
}
std::shared_ptr<PasswordStrength>& checkerSlot() {
    static std::shared_ptr<PasswordStrength> checker;
    return checker;
}
}  // namespace

void PasswordStrength::setShared(std::shared_ptr<PasswordStrength> checker) {
    std::lock_guard<std::mutex> lock(checkerMutex());
    checkerSlot() = std::move(checker);
}

std::shared_ptr<PasswordStrength> PasswordStrength::shared() {
    std::lock_guard<std::mutex> lock(checkerMutex());
    // The copy is made while the lock is held, so a caller's checker stays alive even if another
    // is registered meanwhile.
    return checkerSlot();
}

std::string PasswordStrength::tooltip(const std::string& description) {
    return TextFormat::fillFormat(platform::NSLocalizedString("Password strength: %@"), {description});
}

}  // namespace kestrin
