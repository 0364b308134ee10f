#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Bytes.h"

#include <memory>

namespace platform {

// Status codes of keychain operations, with the platform's values.
using OSStatus = int32_t;
inline constexpr OSStatus errSecSuccess = 0;
inline constexpr OSStatus errSecParam = -50;
inline constexpr OSStatus errSecIO = -36;
inline constexpr OSStatus errSecDuplicateItem = -25299;
inline constexpr OSStatus errSecItemNotFound = -25300;
inline constexpr OSStatus errSecDecode = -26275;
inline constexpr OSStatus errSecAuthFailed = -25293;

// The accessibility classes the app uses.
inline constexpr const char* kSecAttrAccessibleWhenUnlocked = "ak";
inline constexpr const char* kSecAttrAccessibleWhenPasscodeSetThisDeviceOnly = "akpu";

// One generic-password item. Service, account and access group together name
// it; the data is the secret.
struct KeychainItem {
    std::string service;
    std::string account;
    std::string accessGroup;
    std::string accessible = kSecAttrAccessibleWhenUnlocked;
    Bytes data;
    // Access control: the data is released only to a query whose
    // authentication context has seen a biometric match.
    bool requiresBiometry = false;
};

class LAContext;

// Which items an operation concerns: an absent attribute matches any value.
struct KeychainQuery {
    std::optional<std::string> service;
    std::optional<std::string> account;
    std::optional<std::string> accessGroup;
    // NO asks for the attributes only: protected items are then answered with
    // empty data and without a biometric match.
    bool returnData = true;
    // The biometric check that unlocks protected items (null: none).
    std::shared_ptr<const LAContext> authenticationContext = nullptr;
};

// Generic passwords of the device, shared by the app and its extension. They
// are kept in one file of the device folder (mode 0600), sealed with
// AES-256-GCM under a random key kept in the device folder's private
// settings, so a copy of the file alone reveals nothing. Every operation reads
// and writes the file under a coordinated lock, so two processes never lose
// each other's changes. Thread-safe.
class Keychain {
public:
    // Adds an item; errSecDuplicateItem when one with the same service,
    // account and access group exists; errSecParam for an empty service and account.
    static OSStatus SecItemAdd(const KeychainItem& item);
    // The first matching item (in the order they were added), or
    // errSecItemNotFound. A protected item whose data is asked for without a
    // matched authentication context answers errSecAuthFailed.
    static OSStatus SecItemCopyMatching(const KeychainQuery& query, KeychainItem* result);
    // Every matching item (protected ones as SecItemCopyMatching says).
    static OSStatus SecItemCopyAllMatching(const KeychainQuery& query, std::vector<KeychainItem>* result);
    // Replaces the data of every matching item; errSecItemNotFound when none.
    static OSStatus SecItemUpdate(const KeychainQuery& query, const Bytes& data);
    // Deletes every matching item; errSecItemNotFound when none.
    static OSStatus SecItemDelete(const KeychainQuery& query);
    // Adds the item, replacing the data of an existing one of the same name.
    static OSStatus addOrReplace(const KeychainItem& item);
};

}  // namespace platform
