/*
 * Keeps one process-wide pasteboard whose content is either texts or one typed piece of data. A
 * write replaces the whole content and raises the change count under the mutex, then posts the
 * notification. Readers take the same mutex and return copies.
 */
#include "platform/uikit/UIPasteboard.h"

#include "platform/foundation/MutexLock.h"
#include "platform/foundation/NSNotificationCenter.h"

namespace platform {

namespace {

std::shared_ptr<UIPasteboard>& generalSlot() {
    static std::shared_ptr<UIPasteboard> general = std::make_shared<UIPasteboard>();
    return general;
}

}  // namespace

std::shared_ptr<UIPasteboard> UIPasteboard::generalPasteboard() { return generalSlot(); }

// Puts a new object in the slot, so whoever holds the former pasteboard keeps its content; no
// notification is posted.
void UIPasteboard::resetGeneralPasteboard() { generalSlot() = std::make_shared<UIPasteboard>(); }

std::optional<std::string> UIPasteboard::string() const {
    MutexLock lock(mutex_);
    if (strings_.empty()) return std::nullopt;
    return strings_.front();
}

void UIPasteboard::setString(std::optional<std::string> text) {
    {
        // The block frees the mutex before changed(), as an observer may call straight back into
        // string() or changeCount(), which lock it too.
        MutexLock lock(mutex_);
        strings_.clear();
        data_.clear();
        // No text leaves the pasteboard empty but still counts as a change. An empty string is a
        // text, so hasStrings() is then true.
        if (text) strings_.push_back(std::move(*text));
        ++changeCount_;
    }
    changed();
}

std::vector<std::string> UIPasteboard::strings() const {
    MutexLock lock(mutex_);
    return strings_;
}

void UIPasteboard::setStrings(std::vector<std::string> texts) {
    {
        MutexLock lock(mutex_);
        strings_ = std::move(texts);
        data_.clear();
        ++changeCount_;
    }
    changed();
}

bool UIPasteboard::hasStrings() const {
    MutexLock lock(mutex_);
    return !strings_.empty();
}

std::optional<Bytes> UIPasteboard::dataForPasteboardType(const std::string& type) const {
    MutexLock lock(mutex_);
    for (const auto& [t, bytes] : data_) {
        if (t == type) return bytes;
    }
    return std::nullopt;
}

void UIPasteboard::setDataForPasteboardType(const Bytes& data, const std::string& type) {
    {
        MutexLock lock(mutex_);
        // Texts go as well, so string() returns nothing after data is set.
        strings_.clear();
        data_.clear();
        data_.emplace_back(type, data);
        ++changeCount_;
    }
    changed();
}

long UIPasteboard::changeCount() const {
    MutexLock lock(mutex_);
    return changeCount_;
}

void UIPasteboard::changed() {
    NSNotificationCenter::defaultCenter().postNotificationName(UIPasteboardChangedNotification, this);
}

}  // namespace platform
