/*
 * Compares an imported category with the local one field by field, and copies one category's
 * contents onto another. Plain fields are compared as stored, encrypted ones by their clear text,
 * because each side may be encrypted for a different device. EncFileManagement supplies the field
 * lists and the cipher. Differences are collected as conflict records, which can then be turned
 * into text. The CategoryMerge methods assert that they run on the main queue.
 */
#include "store/CategoryMerge.h"

#include <span>

#include "crypto/SecureBytes.h"
#include "platform/coredata/NSManagedObject.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "store/CATEGORY.h"
#include "store/EncFileManagement.h"

namespace kestrin {

namespace {

ConflictRecord conflict(const std::string& attribute, const std::shared_ptr<platform::NSManagedObject>& imported,
                        const std::shared_ptr<platform::NSManagedObject>& local) {
    return ConflictRecord{attribute, imported, local, std::nullopt};
}

// The clear text of a stored value, decrypted in place and wiped when dropped.
class ClearText {
public:
    ClearText() = default;
    // Copying is ruled out so that clear text is not duplicated unnoticed; updateCategory makes
    // its one copy by hand and wipes it itself.
    ClearText(const ClearText&) = delete;
    ClearText& operator=(const ClearText&) = delete;
    ~ClearText() { secureZero(text_.data(), text_.size()); }

    // "" for nothing stored (null or empty data); otherwise the decrypted
    // value, or unreadable when it cannot be decrypted or is no data.
    void read(const EncFileManagement& files, const platform::Value& value, const std::optional<std::string>& device) {
        const auto* data = value.data();
        if (value.isNull() || (data && data->empty())) {
            readable_ = true;
            return;
        }
        // The test of data comes first, so a value that is no data is never dereferenced and ends
        // up unreadable. Without a device, a null pointer is passed on.
        readable_ = data && files.decryptBytesWithDeviceRef(std::span<const uint8_t>(*data),
                                                            device ? &*device : nullptr, text_);
    }
    bool readable() const { return readable_; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
    bool readable_ = false;
};

}  // namespace

std::vector<ConflictRecord> CategoryMerge::compareCat(const EncFileManagement& files,
                                                      const std::shared_ptr<CATEGORY>& imported,
                                                      const std::shared_ptr<CATEGORY>& local) {
    platform::assertMainQueue();
    std::vector<ConflictRecord> conflicts;
    for (const auto& name : files.getCategoryField("NOT_ENCRYPTED_ONLY"))
        if (auto found = compareAttribute(name, imported, local)) conflicts.push_back(std::move(*found));
    // Each side's ciphertext is read with its own device, so the same password encrypted for two
    // devices does not count as a conflict.
    const auto importedDevice = imported ? imported->ENCRYPT_DEVICE() : std::nullopt;
    const auto localDevice = local ? local->ENCRYPT_DEVICE() : std::nullopt;
    for (const auto& name : files.getCategoryField("ENCRYPTED_ONLY"))
        if (auto found = compareAttributeObject1WithDevRefWithObject2WithDevRef(files, name, imported, importedDevice,
                                                                                local, localDevice))
            conflicts.push_back(std::move(*found));
    return conflicts;
}

std::optional<ConflictRecord> CategoryMerge::compareAttribute(
    const std::string& attribute, const std::shared_ptr<platform::NSManagedObject>& object1,
    const std::shared_ptr<platform::NSManagedObject>& object2) {
    platform::assertMainQueue();
    // A missing object is compared as a default Value, so one absent side needs no separate
    // branch.
    const auto first = object1 ? object1->valueForKey(attribute) : platform::Value();
    const auto second = object2 ? object2->valueForKey(attribute) : platform::Value();
    if (first == second) return std::nullopt;
    return conflict(attribute, object1, object2);
}

std::optional<ConflictRecord> CategoryMerge::compareAttributeObject1WithDevRefWithObject2WithDevRef(
    const EncFileManagement& files, const std::string& attribute,
    const std::shared_ptr<platform::NSManagedObject>& object1, const std::optional<std::string>& device1,
    const std::shared_ptr<platform::NSManagedObject>& object2, const std::optional<std::string>& device2) {
    platform::assertMainQueue();
    ClearText first, second;
    first.read(files, object1 ? object1->valueForKey(attribute) : platform::Value(), device1);
    second.read(files, object2 ? object2->valueForKey(attribute) : platform::Value(), device2);
    // Both sides must be readable to count as equal. Two values that cannot be decrypted are
    // reported as a conflict even if their bytes match, while null on one side and empty data on
    // the other both read as "" and match.
    if (first.readable() && second.readable() && first.text() == second.text()) return std::nullopt;
    return conflict(attribute, object1, object2);
}

void CategoryMerge::updateCategory(const EncFileManagement& files, CATEGORY& target, const CATEGORY& source) {
    platform::assertMainQueue();
    // Everything is copied first, ciphertext included; the second loop then replaces the encrypted
    // fields it can convert. The order matters, as copying afterwards would overwrite the
    // converted values.
    for (const auto& name : files.getCategoryField("ALL")) target.setValue(source.valueForKey(name), name);
    const auto sourceDevice = source.ENCRYPT_DEVICE();
    // Read after the copy, so this is the device the target holds once the "ALL" fields are
    // applied.
    const auto targetDevice = target.ENCRYPT_DEVICE();
    // For a source on device A and a target on device B, a field arrives as A's ciphertext, is
    // decrypted with A and is stored again encrypted for B.
    for (const auto& name : files.getCategoryField("ENCRYPTED_ONLY")) {
        const auto value = source.valueForKey(name);
        const auto* data = value.data();
        if (!data || data->empty()) continue;  // nothing stored: the copy already holds nothing
        ClearText clear;
        clear.read(files, value, sourceDevice);
        if (!clear.readable()) continue;  // unreadable here: the copied ciphertext stays, nothing is lost
        // The encryption call is given an optional string, which needs a second buffer of clear
        // text. ClearText's destructor does not reach that buffer, so it is wiped right after the
        // call, whether or not encryption succeeded.
        std::optional<std::string> copy(std::in_place, clear.text());
        auto encrypted = files.encryptStringForDeviceRef(copy, targetDevice);
        secureZero(copy->data(), copy->size());
        // Without a result the target keeps the ciphertext copied by the first loop.
        if (encrypted) target.setValue(platform::Value(std::move(*encrypted)), name);
    }
}

std::string CategoryMerge::summarizeConflict(const std::vector<ConflictRecord>& conflicts) {
    platform::assertMainQueue();
    std::string summary;
    for (const auto& record : conflicts) {
        // A record without an English summary is listed by its field name. Two such records for
        // NAME and ICON give "NAME" and "ICON", each ended by a newline; an empty list gives an
        // empty string.
        summary += record.summaryEnglish.value_or(record.fieldName);
        summary += '\n';
    }
    return summary;
}

}  // namespace kestrin
