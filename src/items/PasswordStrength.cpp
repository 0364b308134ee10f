#include "items/PasswordStrength.h"

#include <mutex>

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
    return checkerSlot();
}

}  // namespace kestrin
