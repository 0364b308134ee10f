/*
 * Recovers a forgotten main passcode from the keychain through two security questions. The entries
 * form a chain: the first question is encrypted under a settings key, the second under the first
 * answer and question, and the passcode under the second answer and question. The passcode goes
 * into a sealed form with a salt and a check value, while the questions use the plain text-key
 * cipher; an older passcode entry is resealed once it has proved to open the key file.
 * saveEntries() writes the chain, verifyEntries() reads it back through the same getters, and
 * snapshot() with restore() can bring back the earlier entries.
 */
#include "crypto/MainPasswordRecovery.h"

#include <array>
#include <filesystem>
#include <charconv>
#include <vector>

#include "platform/foundation/UnicodeText.h"
#include "crypto/CryptoHelper.h"
#include "crypto/CryptoSettings.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/KeyFileUpgrade.h"
#include "crypto/MasterKeyManagement.h"
#include "crypto/NSData+Encryption.h"
#include "crypto/NSMutableData+Crypto.h"
#include "crypto/OpenSSLCipher.h"
#include "crypto/PKCS5_PBKDF2_HMAC_SHA1.h"
#include "crypto/PasswordTypes.h"
#include "crypto/SecureBytes.h"
#include "platform/foundation/UnicodeText.h"
#include "platform/log/DDLog.h"
#include "platform/security/Keychain.h"

namespace kestrin {

namespace {

// Counted in UTF-16 units by cutTextKey(), not in bytes.
constexpr std::size_t kTextKeyLimit = 32;
// The sealed form: "v2$<iterations>$<salt>$<check>$<sealed passcode>", the
// last three in Base64. The legacy form is Base64 alone, which never holds "$".
constexpr const char* kSealedPrefix = "v2";
constexpr char kSeparator = '$';
// Used for new entries; the count is stored in the entry, so changing it here leaves existing
// entries readable.
constexpr int kSealIterations = 100000;
// Upper limit on the count read from an entry, so that a damaged number cannot keep the derivation
// running for a very long time.
constexpr int kMaxSealIterations = 10000000;
constexpr std::size_t kRecoverySaltLength = 16;
constexpr std::size_t kCipherKeyLength = 32;

std::optional<platform::Bytes> readEntry(const std::string& account) {
    platform::KeychainItem item;
    platform::KeychainQuery query;
    query.service = MainPasswordRecovery::kService;
    query.account = account;
    if (platform::Keychain::SecItemCopyMatching(query, &item) != platform::errSecSuccess) return std::nullopt;
    return std::move(item.data);
}

bool writeEntry(const std::string& account, const platform::Bytes& data) {
    platform::KeychainItem item;
    item.service = MainPasswordRecovery::kService;
    item.account = account;
    item.data = data;
    platform::OSStatus status = platform::Keychain::addOrReplace(item);
    if (status != platform::errSecSuccess) DDLogError("Keychain refused the entry {} ({})", account, status);
    // The status is passed on as well as logged, so that saving and restoring can report a refused
    // entry.
    return status == platform::errSecSuccess;
}

bool writeText(const std::string& account, const std::string& text) {
    return writeEntry(account, platform::Bytes(text.begin(), text.end()));
}

// The cipher key and the check value of a sealed entry, from the secret text.
struct SealKeys {
    SecureBytes cipherKey;
    SecureBytes check;
};

// Derives 64 bytes: the first 32 are the cipher key, and the last 32 are hashed with SHA-256 into
// the check value. The check is stored in the entry, so it comes from the other half and holds no
// byte of the cipher key. The same secret, salt and count must give the same pair, as unseal()
// relies on it.
SealKeys deriveSealKeys(const std::string& secret, const platform::Bytes& salt, int iterations) {
    SecureBytes derived(2 * kCipherKeyLength);
    PKCS5_PBKDF2_HMAC_SHA1(secret.data(), static_cast<int>(secret.size()), salt.data(), static_cast<int>(salt.size()),
                           iterations, static_cast<int>(derived.size()), derived.data());
    SealKeys keys;
    keys.cipherKey = SecureBytes(derived.span().first(kCipherKeyLength));
    std::array<uint8_t, 32> digest = openssl::sha256(derived.span().subspan(kCipherKeyLength));
    keys.check = SecureBytes(std::span<const uint8_t>(digest));
    // The digest lies in a plain array, so it is wiped by hand.
    secureZero(digest.data(), digest.size());
    return keys;
}

std::optional<std::string> seal(const std::string& value, const std::string& secret) {
    // A fresh salt for each call, so sealing the same passcode twice gives different keys and
    // different text.
    platform::Bytes salt(kRecoverySaltLength);
    if (!openssl::randomBytes(salt)) return std::nullopt;
    SealKeys keys = deriveSealKeys(secret, salt, kSealIterations);
    platform::Bytes sealed(value.begin(), value.end());
    if (!Crypto::encryptWithBinaryKey(sealed, keys.cipherKey.span())) {
        // The cipher works in place, so after a failure the buffer may still hold the passcode.
        Encryption::wipeMemory(sealed);
        return std::nullopt;
    }
    const CryptoHelper h;  // holds no state
    // unseal() finds the fields by position, so their order and number must change in both places
    // together.
    return std::string(kSealedPrefix) + kSeparator + std::to_string(kSealIterations) + kSeparator +
           h.DEPRECATED_base64EncodeData(salt) + kSeparator + h.DEPRECATED_base64EncodeData(keys.check.span()) +
           kSeparator + h.DEPRECATED_base64EncodeData(sealed);
}

bool isSealedForm(const std::string& text) { return text.find(kSeparator) != std::string::npos; }

// Empty fields are kept: "v2$$x" gives three, the middle one empty. The field count in unseal()
// therefore depends on the separators alone.
std::vector<std::string> splitFields(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(kSeparator, start);
        fields.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return fields;
        start = at + 1;
    }
}

std::optional<std::string> unseal(const std::string& text, const std::string& secret) {
    std::vector<std::string> fields = splitFields(text);
    // Another prefix or field count is refused here, before any costly derivation.
    if (fields.size() != 5 || fields[0] != kSealedPrefix) return std::nullopt;
    int iterations = 0;
    auto parsed = std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), iterations);
    // The whole field must be a number: "100000x" stops at the x and is refused, as are 0, a
    // negative count, 10000001 and a value too large for an int.
    if (parsed.ec != std::errc() || parsed.ptr != fields[1].data() + fields[1].size() || iterations < 1 ||
        iterations > kMaxSealIterations)
        return std::nullopt;
    const CryptoHelper h;  // holds no state
    auto salt = h.DEPRECATED_base64DecodeString(fields[2]);
    auto check = h.DEPRECATED_base64DecodeString(fields[3]);
    auto sealed = h.DEPRECATED_base64DecodeString(fields[4]);
    if (!salt || !check || !sealed || salt->empty()) return std::nullopt;
    SealKeys keys = deriveSealKeys(secret, *salt, iterations);
    // A wrong answer derives another check value and ends here, before decryption; bad padding
    // alone would not catch every wrong key.
    if (!(keys.check == SecureBytes(std::span<const uint8_t>(*check)))) return std::nullopt;
    if (!Crypto::decryptWithBinaryKey(*sealed, keys.cipherKey.span())) return std::nullopt;
    // A last test of the decrypted content; what fails it is wiped rather than returned.
    if (!DataKeyFactory::isDataConsistent(*sealed)) {
        Encryption::wipeMemory(*sealed);
        return std::nullopt;
    }
    std::string value(sealed->begin(), sealed->end());
    // The working buffer is wiped, but the returned string is a copy of the passcode that the
    // caller has to look after.
    Encryption::wipeMemory(*sealed);
    return value;
}

// A legacy entry read with the key cut to 32 characters, then uncut.
std::optional<std::string> legacyValue(const std::string& uncutKey, const std::string& index) {
    // The cut key is tried first because saveEntries() writes the second question under it. For
    // texts of 32 units or fewer both attempts use the same key.
    std::optional<std::string> value =
        MainPasswordRecovery::getValueWithEncryptionKey(MainPasswordRecovery::cutTextKey(uncutKey), index);
    if (!value) value = MainPasswordRecovery::getValueWithEncryptionKey(uncutKey, index);
    return value;
}

// Whether the passcode opens the main key file: a legacy entry read with a
// wrong answer can decrypt to some text, which must never replace the entry.
bool opensMainKeyFile(const std::string& password) {
    const std::filesystem::path keyFile = DataKeyFactory::mainKeyFilePath();
    // This is also true when the key file is missing, so that case goes to the legacy check as
    // well.
    if (KeyFileUpgrade::needUpgradeCryptoToVersion3(keyFile)) return KeyFileUpgrade::DEPRECATED_isPasswordGood(password, keyFile);
    std::optional<SecureBytes> masterKey =
        MasterKeyManagement::generateKeyDataWithPassword(password, PasswordTypes::mainPasswordType());
    if (!masterKey) return false;
    auto keys = DataKeyFactory::getDataKeysFromFileAtPath(keyFile, masterKey->span());
    // Reading at least one key is the proof, as in the legacy check.
    return keys && !keys->empty();
}

bool saveSealedPassword(const std::string& password, const std::string& secret) {
    std::optional<std::string> sealed = seal(password, secret);
    // Nothing is written when sealing fails, so the entry already in the keychain stays.
    return sealed && writeText(MainPasswordRecovery::kPasswordAccount, *sealed);
}

}  // namespace

std::string MainPasswordRecovery::textKey(const std::string& answer, const std::string& question) {
    // The answer comes first: "blue" to "Colour?" gives "blue-Colour?". Nothing is normalised, so
    // another case or an extra space gives another key.
    return answer + "-" + question;
}

std::string MainPasswordRecovery::cutTextKey(const std::string& text) {
    std::u16string units = platform::unicode::toUTF16(text);
    // 32 accented letters of two bytes each are 64 bytes but 32 units, so they stay whole; 40
    // ASCII letters are cut to the first 32.
    if (units.size() <= kTextKeyLimit) return text;
    return platform::unicode::fromUTF16(std::u16string_view(units).substr(0, kTextKeyLimit));
}

bool MainPasswordRecovery::save(const std::string& value, const std::string& key, const std::string& index) {
    std::optional<std::string> encrypted = CryptoHelper().encryptString(value, key);
    // The write is reached only with an encrypted text, so a failed encryption leaves the old
    // entry alone.
    return encrypted && writeText(index, *encrypted);
}

std::optional<std::string> MainPasswordRecovery::getValueWithEncryptionKey(const std::string& key,
                                                                           const std::string& index) {
    std::optional<platform::Bytes> data = readEntry(index);
    if (!data || data->empty()) return std::nullopt;
    std::string text(data->begin(), data->end());
    // A sealed entry is not handed to the older cipher; it can be read through
    // getUserPasswordWithQuestion2() instead.
    if (isSealedForm(text)) return std::nullopt;
    return CryptoHelper().DEPRECATED_decryptString(text, key);
}

bool MainPasswordRecovery::saveEntries(const std::string& password, const std::string& question1,
                                       const std::string& answer1, const std::string& question2,
                                       const std::string& answer2) {
    const std::string secondKey = textKey(answer2, question2);
    const std::string firstKey = textKey(answer1, question1);
    // An empty first question means that no recovery is set. Empty values are written over all
    // three entries, so that an earlier passcode does not stay recoverable.
    if (question1.empty()) {
        return saveSealedPassword("", secondKey) && save("", firstKey, kSecondQuestionAccount) &&
               save("", CryptoSettings::securityQuestionKey(), kFirstQuestionAccount);
    }
    // The sealed entry takes the second key uncut, since its derivation accepts any length, while
    // the second question's key is cut to 32 units. The chain stops at the first failed write and
    // earlier writes stay; a snapshot taken beforehand can undo them.
    return saveSealedPassword(password, secondKey) && save(question2, cutTextKey(firstKey), kSecondQuestionAccount) &&
           save(question1, CryptoSettings::securityQuestionKey(), kFirstQuestionAccount);
}

bool MainPasswordRecovery::verifyEntries(const std::string& password, const std::string& question1,
                                         const std::string& answer1, const std::string& question2,
                                         const std::string& answer2) {
    // In this case the entries hold empty text whatever passcode and second question are passed
    // in, so empty text is what they are compared with.
    const bool none = question1.empty();
    std::optional<std::string> first = getFirstQuestion();
    if (!first || *first != (none ? std::string() : question1)) return false;
    std::optional<std::string> second = getSecondQuestionFromFirstQuestion(question1, answer1);
    if (!second || *second != (none ? std::string() : question2)) return false;
    // Reads the passcode by the path a real recovery takes, so a match shows that the answers lead
    // to it.
    std::optional<std::string> recovered = getUserPasswordWithQuestion2(question2, answer2);
    const bool same = recovered && *recovered == (none ? std::string() : password);
    // Wiped after the comparison, whose result is already held in same.
    if (recovered) secureZero(recovered->data(), recovered->size());
    return same;
}

std::optional<std::string> MainPasswordRecovery::getFirstQuestion() {
    // No answer is needed for this step: the key comes from the settings, so the question can be
    // shown first.
    return getValueWithEncryptionKey(CryptoSettings::securityQuestionKey(), kFirstQuestionAccount);
}

std::optional<std::string> MainPasswordRecovery::getSecondQuestionFromFirstQuestion(const std::string& question1,
                                                                                    const std::string& answer1) {
    // Nothing comes back when neither form of the key decrypts the entry.
    return legacyValue(textKey(answer1, question1), kSecondQuestionAccount);
}

std::optional<std::string> MainPasswordRecovery::getUserPasswordWithQuestion2(const std::string& question2,
                                                                              const std::string& answer2) {
    std::optional<platform::Bytes> data = readEntry(kPasswordAccount);
    if (!data || data->empty()) return std::nullopt;
    const std::string secret = textKey(answer2, question2);
    std::string text(data->begin(), data->end());
    // A sealed entry ends here, matched or not; there is no second attempt with the older cipher.
    if (isSealedForm(text)) return unseal(text, secret);

    // An entry of the older form: read it once and keep it sealed from now on.
    std::optional<std::string> password = legacyValue(secret, kPasswordAccount);
    // The three conditions run in order: the entry is resealed only after its passcode opened the
    // key file. A failed rewrite is logged and the value is still answered, so the older entry can
    // be tried again next time.
    if (password && opensMainKeyFile(*password) && !saveSealedPassword(*password, secret))
        DDLogError("The recovery entry could not be rewritten in the sealed form");
    return password;
}

// Takes the raw bytes without decrypting them, so no answers are needed. An account without an
// entry is recorded as empty, which restore() takes as an order to delete.
MainPasswordRecovery::Snapshot MainPasswordRecovery::snapshot() {
    Snapshot entries;
    for (const char* account : {kFirstQuestionAccount, kSecondQuestionAccount, kPasswordAccount})
        entries[account] = readEntry(account);
    return entries;
}

bool MainPasswordRecovery::restore(const Snapshot& snapshot) {
    bool restored = true;
    for (const auto& [account, data] : snapshot) {
        if (data) {
            // The write stands before the && so that it runs even after an earlier failure; one
            // refused entry does not keep the others from being restored.
            restored = writeEntry(account, *data) && restored;
        } else {
            platform::KeychainQuery query;
            query.service = kService;
            query.account = account;
            platform::OSStatus status = platform::Keychain::SecItemDelete(query);
            // An entry that is already absent counts as restored, since absence is the state
            // wanted.
            restored = (status == platform::errSecSuccess || status == platform::errSecItemNotFound) && restored;
        }
    }
    return restored;
}

}  // namespace kestrin
