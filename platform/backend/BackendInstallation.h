#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/BackendObject.h"
#include "platform/foundation/Bytes.h"
#include "platform/security/Keychain.h"

namespace platform {

// The device's installation record of the backend service (class
// kClassName): the device's push token and the channels it is subscribed to.
// The record's identifier and write secret are kept in the keychain
// (kKeychainService, kKeychainAccount), so that every launch on the device
// changes the same record; the secret is never among the record's values,
// never logged, and wiped when released. The keychain entry also holds the
// token and channels the service last took, so that a launch whose token and
// channels are those sends nothing. Saves run one at a time: what is asked for
// while one is under way goes with the next. Main queue; the completions run
// there.
class BackendInstallation : public std::enable_shared_from_this<BackendInstallation> {
public:
    using Completion = BackendObject::Completion;
    static constexpr const char* kClassName = "Installation";
    static constexpr const char* kDeviceTokenKey = "deviceToken";
    static constexpr const char* kChannelsKey = "channels";
    static constexpr const char* kKeychainService = "com.kestrin.backend.installation";
    static constexpr const char* kKeychainAccount = "currentInstallation";

    // The installation the keychain names (none made yet, or an entry that
    // cannot be read: a new record, created by the first save). Held by a
    // shared_ptr: a save under way keeps only a weak reference to it.
    BackendInstallation();
    BackendInstallation(const BackendInstallation&) = delete;
    BackendInstallation& operator=(const BackendInstallation&) = delete;

    // The token as the record holds it: lower-case hex of its bytes.
    static std::string deviceTokenText(const Bytes& token);
    // Sets the token the next save sends.
    void setDeviceTokenFromData(const Bytes& token);
    // Saves what changed (nothing is sent when the service already holds the
    // token and channels). The completion (may be empty) has the outcome; a
    // new record that cannot be kept in the keychain is a failure too.
    void saveInBackground(Completion completion = nullptr);
    // Adds the channel to the record's channels and saves.
    void subscribeToChannelInBackground(const std::string& channel, Completion completion = nullptr);

    // The record; its values are the service's after each save. Empty id until created.
    const std::shared_ptr<BackendObject>& object() const { return object_; }

private:
    void saveNext();
    void saved(std::vector<Completion> completions, bool created, bool succeeded, std::optional<Error> error);
    // Keeps the record's identifier, write secret and the token and channels
    // the service took in the keychain.
    OSStatus keepInKeychain() const;
    // Whether the service already holds what waits for the next save.
    bool serviceHoldsWhatWaits() const;
    // The record the keychain named is gone from the service (or is no longer
    // this device's): a new one takes over everything it held.
    bool replaceLostRecord(const std::optional<Error>& error);

    std::shared_ptr<BackendObject> object_;
    // What waits for the next save (a save under way owns the object's changes).
    std::optional<std::string> token_;
    std::vector<std::string> channels_;
    std::vector<Completion> waiting_;
    // What the service took at the last save (kept in the keychain entry).
    std::string savedToken_;
    std::vector<std::string> savedChannels_;
    bool saveWaits_ = false;
    bool saving_ = false;
    bool fromKeychain_ = false;
};

}  // namespace platform
