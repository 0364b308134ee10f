#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "crypto/OpenSSLCipher.h"
#include "crypto/SecureBytes.h"
#include "extension/ExtensionWebLogin.h"
#include "platform/foundation/Bytes.h"

namespace kestrin::extension {

// The reading side of the app-group file "data" in the extension: whether the
// app left web logins, the passcode check against the copy of the app's key
// file, and, once a passcode opened every key, the data keys and the
// decrypted web logins, kept in memory until the process ends (the keys are
// wiped then). Reads only: nothing of the app's is ever written. Main thread.
class ExtensionSharedGroupManager {
public:
    static constexpr const char* kDataFileName = "data";
    // Key derivation rounds of the TriPin passcode type and of every other.
    static constexpr int kTriPinIterations = 100;
    static constexpr int kIterations = 10000;

    // `dataPath`: the shared file ("data" in the app-group container).
    explicit ExtensionSharedGroupManager(std::filesystem::path dataPath);
    ExtensionSharedGroupManager(const ExtensionSharedGroupManager&) = delete;
    ExtensionSharedGroupManager& operator=(const ExtensionSharedGroupManager&) = delete;

    // "data" at the root of the app-group container of this device.
    static std::filesystem::path dataURLInSharedContext();
    // The cache folder of the app-group container, where the app keeps the
    // pictures of its items.
    static std::filesystem::path sharedCacheFolder();

    // Whether the file is there and usable (at least one key and one login).
    bool hasWebLogins() const;

    // The passcode check: the file is read afresh, the master key derived
    // from the passcode with the shared device identifier as salt and the
    // rounds of the shared passcode type, and every key of "keys" must
    // decrypt with good padding to the form of a data key the app writes.
    // Then the keys and the decrypted logins replace those held,
    // "extensionAuthenticated" is posted and the answer is YES. Otherwise NO
    // and nothing held changes.
    bool isPasswordGood(const std::string& password);

    // The clear key of a device, when the last good passcode opened one.
    std::optional<SecureBytes> dataKeyForDevice(const std::string& deviceID) const;
    // The logins opened by the last good passcode, by title; empty before.
    const std::vector<ExtensionWebLogin>& allItems() const { return allItems_; }

    // A value of a login decrypted with its device's key: nothing when the
    // device has no key, the padding is bad, or (text form) the bytes are not
    // UTF-8. Without a device identifier the bytes are taken as they are.
    std::optional<platform::Bytes> getDataFromEncryptedData(const platform::Bytes& data,
                                                            const std::optional<std::string>& deviceID) const;
    std::optional<std::string> getValueFromEncryptedData(const platform::Bytes& data,
                                                         const std::optional<std::string>& deviceID) const;

    // Lets go of the keys and the logins (wiped); the extension calls it as it ends.
    void removeKeysFromMemory();

    // Whether the clear bytes have the form of a data key the app writes:
    // printable ASCII without spaces, not empty.
    static bool isDataKeyForm(const platform::Bytes& clear);

private:
    using PreparedCiphers = std::map<std::string, std::unique_ptr<OpenSSLCipher>>;
    // The text of stored bytes decrypted with their device's prepared cipher
    // (bytes of no device are taken as they are), into `text`; `text` is
    // left empty when the device has no key, the padding is bad or the bytes
    // are not UTF-8. The stored bytes are read where they lie.
    void decryptTextInto(std::span<const uint8_t> stored, const std::optional<std::string>& deviceID,
                         std::optional<std::string>& text) const;
    // Decrypts the bytes where they lie with their device's key (bytes of no
    // device are taken as they are); on failure they are wiped.
    bool decryptInPlace(platform::Bytes& data, const std::optional<std::string>& deviceID) const;
    // The value of the bytes given, decrypted where they lie and wiped after.
    std::optional<std::string> valueDecryptedInPlace(platform::Bytes data,
                                                     const std::optional<std::string>& deviceID) const;
    std::filesystem::path dataPath_;
    std::map<std::string, SecureBytes> availableKeys_;
    // Each opened key set up once in the cipher, so that the thousands of
    // short values of a list cost no key set-up each.
    PreparedCiphers preparedCiphers_;
    std::vector<ExtensionWebLogin> allItems_;
};

}  // namespace kestrin::extension
