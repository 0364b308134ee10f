#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Bytes.h"
#include "platform/foundation/Date.h"

namespace kestrin {

class ContextKey;
class ContextManagement;
class ContextObject;

// The wrapper through which a per-device key record of a store is changed:
// the setters change the record only when the value differs and remember
// that something changed; the commit then writes the record's file and hands
// the record to its store. Holds its record and store strongly; lives as long
// as the operation that made it. Main thread only.
class ContextKeyInteractionController {
public:
    ContextKeyInteractionController(std::shared_ptr<ContextKey> contextKey,
                                    std::shared_ptr<ContextObject> contextObject);

    // The store's record of the device (first match), or null; a fetch error is logged.
    static std::shared_ptr<ContextKey> contextKeyForDeviceID(const std::string& deviceID, const ContextObject& context);
    static std::shared_ptr<ContextKeyInteractionController> contextKeyInteractionControllerWithContextKey(
        std::shared_ptr<ContextKey> contextKey, std::shared_ptr<ContextObject> context);
    // The store is the open store of `registry` whose context holds the record; null when none.
    static std::shared_ptr<ContextKeyInteractionController> contextKeyInteractionControllerWithContextKey(
        std::shared_ptr<ContextKey> contextKey, const ContextManagement& registry);
    // A wrapper of the device's record; null when the store has none.
    static std::shared_ptr<ContextKeyInteractionController> contextKeyInteractionControllerWithDeviceID(
        const std::string& deviceID, std::shared_ptr<ContextObject> context);
    // A wrapper of a new, empty record inserted into the store's context; null without context.
    static std::shared_ptr<ContextKeyInteractionController> createContextKeyInContext(
        std::shared_ptr<ContextObject> context);
    // A new record in the store with every attribute copied from a record of
    // another store (no setter runs, so nothing counts as changed).
    static std::shared_ptr<ContextKeyInteractionController> contextKeyInteractionControllerFromModel(
        const ContextKey& model, std::shared_ptr<ContextObject> context);

    const std::shared_ptr<ContextKey>& contextKey() const { return contextKey_; }
    const std::shared_ptr<ContextObject>& contextObject() const { return contextObject_; }
    bool changeOccurred() const { return changeOccurred_; }

    // Each sets its attribute only when the value differs from the stored one
    // (a stored nothing always differs), and then marks the change.
    void setDeviceID(const std::optional<std::string>& value);
    void setDeviceType(const std::optional<std::string>& value);
    void setDeviceDescription(const std::optional<std::string>& value);
    void setDeviceUserInterfaceIdiom(const std::optional<std::string>& value);
    void setPasswordType(const std::optional<std::string>& value);
    void setSalt(const std::optional<platform::Bytes>& value);
    void setEncryptionKey(const std::optional<platform::Bytes>& value);
    void setLastUpdated(const std::optional<platform::Date>& value);
    void setIterationCount(const std::optional<int64_t>& value);

    // "<device id>.plist" in the store's key folder (the identifier made a safe name).
    std::filesystem::path keyURL() const;
    // Writes the record's file form through the store.
    void saveKeyToFile();
    void deleteKeyFile();
    // When something changed: writes the file and hands the record to the
    // store (which saves it). The change mark is cleared in every case.
    void commitContextKey();

private:
    std::shared_ptr<ContextKey> contextKey_;
    std::shared_ptr<ContextObject> contextObject_;
    bool changeOccurred_ = false;
};

}  // namespace kestrin
