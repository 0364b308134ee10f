/*
 * Turns a device's key record into a dictionary for its file, and recovers the data key from
 * either form. Record and dictionary are both reduced to RecordFields first, so recover applies
 * the same rules to each. It derives a master key from the password, decrypts the stored key with
 * it and releases the result only after a consistency check. The dictionary written here has no
 * password type, so on reading it back the caller's type fills that gap.
 */
#include "store/ContextKey+FileRepresentation.h"

#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/NSData+Encryption.h"
#include "crypto/NSMutableData+Crypto.h"
#include "crypto/iCloudKeyManagement.h"
#include "store/ContextKey.h"

namespace kestrin::FileRepresentation {

namespace {

// Filled by position in one of the overloads below. encKey and salt have the same type, so
// swapping them here would still compile.
struct RecordFields {
    std::optional<platform::Bytes> encKey;
    std::optional<platform::Bytes> salt;
    std::optional<int64_t> iterations;
    std::optional<std::string> passwordType;
};

std::optional<int64_t> inRange(std::optional<int64_t> count) {
    if (!count || *count < kMinIterationCount || *count > kMaxIterationCount) return std::nullopt;
    return count;
}

std::optional<SecureBytes> recover(const RecordFields& record, const std::optional<std::string>& password,
                                   const std::string& passwordType) {
    // Only a missing password is refused here; an empty string is still tried.
    if (!record.encKey || record.encKey->empty() || !password) return std::nullopt;
    if (!record.salt) {
        // The older iCloud layout kept no salt: its own derivation applies.
        platform::Value legacy;
        legacy.set("enc_key", platform::Value(*record.encKey));
        return iCloudKeyManagement::iCloudDataKeyFromInfoKey(legacy, *password, passwordType);
    }
    // The record's own count wins, then the count for its password type, then the one for the
    // caller's type. A stored count of 0 has already become nothing, so it takes the fallback too.
    const int64_t iterations = record.iterations.value_or(
        iCloudKeyManagement::iterationsNbForPasswordType(record.passwordType.value_or(passwordType)));
    SecureBytes masterKey =
        CryptoHelper().hmaSH1Salt(platform::toString(*record.salt), static_cast<int>(iterations), *password);
    platform::Bytes buffer = *record.encKey;
    if (!Crypto::decryptWithBinaryKey(buffer, masterKey.span()) || buffer.empty() ||
        !DataKeyFactory::isDataConsistent(buffer)) {
        // A wrong password can still decrypt to bytes, so rejected output is wiped before it is
        // dropped.
        Encryption::wipeMemory(buffer);
        return std::nullopt;
    }
    return SecureBytes::adopt(std::move(buffer));
}

}  // namespace

platform::Value toDictionary(const ContextKey& contextKey) {
    platform::Value form;
    auto put = [&](const char* key, platform::Value value) {
        if (!value.isNull()) form.set(key, std::move(value));
    };
    for (const char* key : {"device_UUID", "device_description", "device_type", "device_userInterfaceIdiom", "enc_key",
                            "iter_cnt", "lastUpdated", "salt"})
        put(key, contextKey.valueForKey(key));
    // With no values set the form is still null; an empty dictionary is returned instead, so
    // callers get a dictionary in every case.
    if (form.isNull()) form = platform::Value(platform::Value::Dictionary{});
    return form;
}

std::optional<int64_t> acceptedIterationCount(const platform::Value& value) {
    if (!value.isNumber()) return std::nullopt;
    if (value.type() == platform::Value::Type::Real) {
        double real = *value.real();
        // Checked before the conversion to an integer, which has no defined result for a value
        // like 1e30. The negated test also refuses NaN, for which both comparisons are false.
        if (!(real >= kMinIterationCount && real <= kMaxIterationCount)) return std::nullopt;
    }
    return inRange(value.integer());
}

std::optional<SecureBytes> dataKeyWithPassword(const ContextKey& contextKey, const std::optional<std::string>& password,
                                               const std::string& passwordType) {
    return recover({contextKey.enc_key(), contextKey.salt(), inRange(contextKey.iter_cnt()), contextKey.passwordType()},
                   password, passwordType);
}

std::optional<SecureBytes> dataKeyWithPassword(const platform::Value& keyInfo,
                                               const std::optional<std::string>& password,
                                               const std::string& passwordType) {
    RecordFields record;
    if (const auto* data = keyInfo["enc_key"].data()) record.encKey = *data;
    if (const auto* data = keyInfo["salt"].data()) record.salt = *data;
    record.iterations = acceptedIterationCount(keyInfo["iter_cnt"]);
    if (const auto* text = keyInfo["passwordType"].string()) record.passwordType = *text;
    return recover(record, password, passwordType);
}

}  // namespace kestrin::FileRepresentation
