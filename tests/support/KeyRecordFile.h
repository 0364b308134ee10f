/*
 * Builds a device key record from fixed patterns, so a test can work out the salt and the data key
 * from the device name alone. The passcode and salt give a master key through the app vault's
 * cipher, and that key encrypts the data key stored in the record.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "crypto/CryptoHelper.h"
#include "crypto/NSMutableData+Crypto.h"
#include "platform/foundation/PropertyList.h"
#include "store/ContextObject.h"
#include "store/Vault.h"

namespace kestrin::test {

// A device key record file as another device leaves it in a store: the data
// key "data-key-of-<device>-0123456789abcdef" under the passcode, salted with
// "salt-of-<device>", with that iteration count.
inline void writeRecordFile(const ContextObject& store, const std::string& device, const std::string& passcode,
                            const std::string& description, int64_t iterations = 10000) {
    const std::string salt = "salt-of-" + device;
    SecureBytes master = Vault::app()->cipher()->hmaSH1Salt(salt, static_cast<int>(iterations), passcode);
    platform::Bytes encrypted = platform::toBytes("data-key-of-" + device + "-0123456789abcdef");
    // Encrypts in place: until here the buffer holds the plain data key. A failed ASSERT_TRUE
    // returns from this function only, so the caller runs on.
    ASSERT_TRUE(Crypto::encryptWithBinaryKey(encrypted, master.span()));
    platform::Value file;
    file.set("device_UUID", platform::Value(device));
    file.set("device_type", platform::Value("iPad"));
    file.set("device_description", platform::Value(description));
    file.set("enc_key", platform::Value(encrypted));
    file.set("salt", platform::Value(platform::toBytes(salt)));
    file.set("iter_cnt", platform::Value(static_cast<long long>(iterations)));
    // An existing directory is no error, so several devices can be written to one store.
    std::filesystem::create_directories(store.dataKeyDirectory());
    ASSERT_TRUE(platform::PropertyList::writeFile(file, store.dataKeyDirectory() / (device + ".plist"),
                                                  platform::PropertyList::Format::XML));
}

}  // namespace kestrin::test
