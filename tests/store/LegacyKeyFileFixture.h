#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "crypto/DataKeyManagement.h"
#include "tests/store/AuthenticationFixture.h"

namespace kestrin::test {

// A device whose key files may be written in the legacy form of an earlier
// version, and read back under the current master key.
class LegacyKeyFileTest : public AuthenticationTest {
protected:
    static constexpr const char* kDataKey = "0123456789ABCDEF0123456789ABCDEF";

    // The data key of this device under the legacy text master key of the passcode.
    static void writeLegacyKeyFile(const std::filesystem::path& path, const std::string& passcode) {
        DataKeyFactory::KeyMap keys;
        keys.emplace(CryptoHelper::getDeviceID(), SecureBytes::fromString(kDataKey));
        const std::string legacyKey =
            MasterKeyManagement::DEPRECATED_generateKeyWithPassword(passcode);
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(DataKeyManagement().DEPRECATED_saveDataKeys(keys, legacyKey, path, nullptr));
    }
    // The data key read with the current master key of the passcode and type.
    static std::optional<std::string> readWith(const std::filesystem::path& path, const std::string& passcode,
                                               const std::string& type) {
        auto master = MasterKeyManagement::generateKeyDataWithPassword(passcode, type);
        auto keys = DataKeyFactory::getDataKeysFromFileAtPath(path, master->span());
        if (!keys || !keys->count(CryptoHelper::getDeviceID())) return std::nullopt;
        return keys->at(CryptoHelper::getDeviceID()).toString();
    }
};

}  // namespace kestrin::test
