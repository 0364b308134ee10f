// The action extension with 10,000 web logins in the app's shared file.
//
// PIN unlock and first list: the passcode check (the master key derived from
// the PIN, every key of the file opened, the title, login and address of
// every login decrypted once and kept in order) and the list that reloads on
// it (the page's site first). Its floor is the key derivation alone plus the
// same cipher texts decrypted with the cipher alone (OpenSSL, no file read);
// printed as a multiple of it ("x_floor"). The measure reads and parses the
// app's file, which that floor leaves out: a third floor, the same file read
// and parsed by the property-list library alone, is printed beside, and the
// measure as a multiple of both floors added up ("x_floor_with_file").
//
// A search keystroke: the list reloaded for the search text, best first. Its
// floor is a case-insensitive substring scan of the same decrypted strings.
//
// The floors are registered first, so that they run first in the same run.
#include <benchmark/benchmark.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/BenchAlternated.h"
#include "bench/BenchDeviceFolder.h"
#include "bench/BenchFloors.h"
#include "common/ExtensionSharedNames.h"
#include "crypto/CryptoHelper.h"
#include "crypto/NSMutableData+Crypto.h"
#include "crypto/PasswordTypes.h"
#include "extension/ExtensionSharedGroupManager.h"
#include "extension/ExtensionSharedPreferencesManager.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/UISearchBar.h"
#include "platform/uikit/UITableView.h"
#include "store/EncFileManagement.h"
#include "store/Vault.h"
#include "ui/extension/ExtensionItemsListViewController.h"

namespace kestrin {
namespace {

using bench::BenchFloors;
using extension::ExtensionSharedGroupManager;

constexpr int kLogins = 10000;
constexpr const char* kPIN = "2468";
constexpr const char* kDeviceID = "0B1C2D3E-4F50-4A6B-8C7D-9E0F1A2B3C4D";
constexpr const char* kDataKey = "q7Lm2vZx9Rt4Kp8WcNe6Yb3Hd5Js1Ab0";
constexpr const char* kPage = "https://accounts.site7.com/signin";
// The last keystroke of a search typed into the list.
constexpr const char* kSearch = "site7";

std::span<const uint8_t> bytesOf(const std::string& text) {
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

platform::Bytes encrypted(const std::string& clear, std::span<const uint8_t> key) {
    platform::Bytes bytes(clear.begin(), clear.end());
    if (!Crypto::encryptWithBinaryKey(bytes, key)) return {};
    return bytes;
}

// A device whose shared container holds what the app leaves for the
// extension: the PIN's type and the device identifier in the shared
// defaults, and "data" with one key and 10,000 web logins, 10 of them on the
// page's site.
class ExtensionDevice : public bench::BenchDeviceFolder {
public:
    ExtensionDevice() : bench::BenchDeviceFolder("extension-") {
        auto suite = platform::NSUserDefaults::suite(EncFileManagement::kAppGroupIdentifier);
        suite->setObject(platform::Value(std::string(PasswordTypes::kFourDigit)),
                         kExtensionPasswordTypeKey);
        suite->setObject(platform::Value(std::string(kDeviceID)),
                         kExtensionDeviceIDKey);
        suite->synchronize();
        const SecureBytes master =
            Vault::app()->cipher()->hmaSH1Salt(kDeviceID, ExtensionSharedGroupManager::kIterations, kPIN);
        encryptedKey = encrypted(kDataKey, master.span());
        const std::string dataKey = kDataKey;
        platform::Value::Dictionary items;
        for (int i = 0; i < kLogins; ++i) {
            const std::string n = std::to_string(i);
            platform::Value::Dictionary record;
            record.emplace("deviceID", std::string(kDeviceID));
            for (const auto& [field, clear] :
                 {std::pair<const char*, std::string>{"title", "Login " + n},
                  {"login", "user" + n + "@mail" + std::to_string(i % 97) + ".org"},
                  {"url", "https://www.site" + std::to_string(i % 1000) + ".com/login"}}) {
                platform::Bytes cipher = encrypted(clear, bytesOf(dataKey));
                cipherTexts.push_back(cipher);
                record.emplace(field, std::move(cipher));
            }
            record.emplace("password", encrypted("Pass-" + n, bytesOf(dataKey)));
            record.emplace("loginName", std::string("user"));
            record.emplace("passwordName", std::string("pass"));
            items.emplace("ITEM-" + n, platform::Value(std::move(record)));
        }
        platform::Value::Dictionary keys;
        keys.emplace(kDeviceID, encryptedKey);
        platform::Value::Dictionary root;
        root.emplace("keys", platform::Value(std::move(keys)));
        root.emplace("items", platform::Value(std::move(items)));
        const auto path = ExtensionSharedGroupManager::dataURLInSharedContext();
        std::filesystem::create_directories(path.parent_path());
        written = platform::NSFileManager::writeAtomically(
            path, platform::PropertyList::write(platform::Value(std::move(root)), platform::PropertyList::Format::XML));
    }

    bool written = false;
    platform::Bytes encryptedKey;
    // The title, login and address of every login, as the file holds them.
    std::vector<platform::Bytes> cipherTexts;
};

ExtensionDevice& device() {
    static ExtensionDevice made;
    return made;
}

// The list as the extension shows it, on the device's shared file.
struct ExtensionList {
    ExtensionList()
        : manager(std::make_shared<ExtensionSharedGroupManager>(ExtensionSharedGroupManager::dataURLInSharedContext())),
          list(std::make_shared<ExtensionItemsListViewController>(manager)) {
        list->setUrl(std::string(kPage));
        list->view();
        list->setAllItemsFromManager();
    }
    long rows() {
        long count = 0;
        for (long section = 0; section < list->numberOfSectionsInTableView(*list->tableView()); ++section)
            count += list->tableViewNumberOfRowsInSection(*list->tableView(), section);
        return count;
    }

    std::shared_ptr<ExtensionSharedGroupManager> manager;
    std::shared_ptr<ExtensionItemsListViewController> list;
};

// AES-256-CBC with a zero IV and PKCS#7 padding, the data cipher, through
// OpenSSL alone.
bool decryptAlone(EVP_CIPHER_CTX* context, const platform::Bytes& cipher, std::span<const uint8_t> key,
                  std::string& clear) {
    static const unsigned char iv[16] = {};
    clear.resize(cipher.size() + 16);
    int written = 0;
    int last = 0;
    if (EVP_DecryptInit_ex(context, EVP_aes_256_cbc(), nullptr, key.data(), iv) != 1) return false;
    if (EVP_DecryptUpdate(context, reinterpret_cast<unsigned char*>(clear.data()), &written, cipher.data(),
                          static_cast<int>(cipher.size())) != 1)
        return false;
    if (EVP_DecryptFinal_ex(context, reinterpret_cast<unsigned char*>(clear.data()) + written, &last) != 1)
        return false;
    clear.resize(static_cast<std::size_t>(written + last));
    return true;
}

double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return BenchFloors::since(start);
}

// The base64 text between `from` and `to`, decoded (whitespace skipped);
// false when it is not base64.
bool decodeBase64(const char* from, const char* to, platform::Bytes& into) {
    static const auto table = [] {
        std::array<int8_t, 256> t{};
        t.fill(-1);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(alphabet[i])] = static_cast<int8_t>(i);
        return t;
    }();
    into.clear();
    uint32_t bits = 0;
    int count = 0;
    for (const char* c = from; c < to; ++c) {
        const unsigned char byte = static_cast<unsigned char>(*c);
        if (byte == '=' ) break;
        if (byte == ' ' || byte == '\n' || byte == '\t' || byte == '\r') continue;
        const int value = table[byte];
        if (value < 0) return false;
        bits = (bits << 6) | static_cast<uint32_t>(value);
        if (++count == 4) {
            into.push_back(static_cast<uint8_t>(bits >> 16));
            into.push_back(static_cast<uint8_t>(bits >> 8));
            into.push_back(static_cast<uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    if (count == 3) {
        into.push_back(static_cast<uint8_t>(bits >> 10));
        into.push_back(static_cast<uint8_t>(bits >> 2));
    } else if (count == 2) {
        into.push_back(static_cast<uint8_t>(bits >> 4));
    }
    return true;
}

// The least the unlock must do with the stored file: read it, find in one
// pass the data of each login's title, login and address and of the key,
// decode them, derive the master key from the PIN, open the data key and
// decrypt the three values of every login once (OpenSSL alone). Answers
// whether every entry opened.
bool unlockFloorOnce(EVP_CIPHER_CTX* context, std::vector<platform::Bytes>& sealed, std::vector<std::string>& clear) {
    const auto path = ExtensionSharedGroupManager::dataURLInSharedContext();
    std::optional<platform::Bytes> bytes = platform::NSFileManager::contentsAtPath(path);
    if (!bytes) return false;
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    std::size_t values = 0;
    platform::Bytes sealedKey;
    std::string_view key;
    for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        if (text.compare(at, 5, "<key>") == 0) {
            const std::size_t end = text.find('<', at + 5);
            if (end == std::string_view::npos) return false;
            key = text.substr(at + 5, end - at - 5);
            at = end;
        } else if (text.compare(at, 6, "<data>") == 0) {
            const std::size_t end = text.find('<', at + 6);
            if (end == std::string_view::npos) return false;
            const char* from = text.data() + at + 6;
            const char* to = text.data() + end;
            if (key == kDeviceID) {
                if (!decodeBase64(from, to, sealedKey)) return false;
            } else if (key == "title" || key == "login" || key == "url") {
                if (values == sealed.size()) sealed.emplace_back();
                if (!decodeBase64(from, to, sealed[values++])) return false;
            }
            at = end;
        }
    }
    const std::string salt = kDeviceID;
    unsigned char master[32];
    ::PKCS5_PBKDF2_HMAC_SHA1(kPIN, 4, reinterpret_cast<const unsigned char*>(salt.data()),
                           static_cast<int>(salt.size()), ExtensionSharedGroupManager::kIterations, 32, master);
    std::string dataKey;
    bool opened = values == clear.size() &&
                  decryptAlone(context, sealedKey, std::span<const uint8_t>(master, 32), dataKey);
    for (std::size_t i = 0; opened && i < values; ++i) opened = decryptAlone(context, sealed[i], bytesOf(dataKey), clear[i]);
    OPENSSL_cleanse(master, sizeof master);
    return opened;
}

// The PIN unlock and first list of a new extension, and the floor, in turn.
void BM_PinUnlockAndFirstListBesideFloor(benchmark::State& state) {
    if (!device().written) return state.SkipWithError("the shared file could not be written");
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    std::vector<std::string> clear(device().cipherTexts.size());
    std::vector<platform::Bytes> sealed;
    bool floorOpened = true, good = true;
    long rows = 0;
    for (auto _ : state) {
        const auto figures = bench::BenchAlternated::run(
            static_cast<int>(state.range(0)),
            [&] { return secondsOf([&] { floorOpened = unlockFloorOnce(context.get(), sealed, clear) && floorOpened; }); },
            [&] {
                // A new extension each time: nothing opened yet, the list empty.
                auto fresh = std::make_unique<ExtensionList>();
                const double seconds = secondsOf([&] {
                    good = fresh->manager->isPasswordGood(kPIN) && good;
                    rows = fresh->rows();
                });
                fresh.reset();
                return seconds;
            });
        bench::BenchAlternated::report(state, figures);
    }
    if (!floorOpened) state.SkipWithError("the floor did not open the entries");
    if (!good || rows != kLogins) state.SkipWithError("the PIN did not open the whole list");
}
BENCHMARK(BM_PinUnlockAndFirstListBesideFloor)->Arg(9)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// What every keystroke must do at least: the three decrypted values of every
// login folded to lower case (a byte table: the texts here are ASCII) and
// searched for the folded word, the matching logins kept in order.
class KeystrokeFloor {
public:
    KeystrokeFloor() {
        for (int c = 0; c < 256; ++c) lower_[c] = static_cast<char>(std::tolower(c));
    }
    std::size_t matches(const std::vector<extension::ExtensionWebLogin>& logins, const std::string& word) {
        std::string folded;
        fold(word, folded);
        found_.clear();
        for (std::size_t i = 0; i < logins.size(); ++i)
            if (holds(logins[i].login, folded) || holds(logins[i].url, folded) || holds(logins[i].title, folded))
                found_.push_back(i);
        return found_.size();
    }

private:
    void fold(const std::string& text, std::string& into) const {
        into.resize(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) into[i] = lower_[static_cast<unsigned char>(text[i])];
    }
    bool holds(const std::optional<std::string>& text, const std::string& folded) {
        if (!text) return false;
        fold(*text, buffer_);
        return buffer_.find(folded) != std::string::npos;
    }

    char lower_[256];
    std::string buffer_;
    std::vector<std::size_t> found_;
};

// A search keystroke in the list and the floor's pass, in turn.
void BM_SearchKeystrokeBesideFloor(benchmark::State& state) {
    ExtensionList opened;
    if (!opened.manager->isPasswordGood(kPIN)) return state.SkipWithError("the PIN did not open the file");
    auto searchBar = opened.list->searchBar();
    KeystrokeFloor floor;
    std::size_t floorFound = 0;
    long rows = 0;
    for (auto _ : state) {
        const auto figures = bench::BenchAlternated::run(
            static_cast<int>(state.range(0)),
            [&] { return secondsOf([&] { floorFound = floor.matches(opened.manager->allItems(), kSearch); }); },
            [&] {
                const double seconds = secondsOf([&] {
                    searchBar->setText(kSearch);
                    opened.list->searchBarTextDidChange(*searchBar, kSearch);
                });
                rows = opened.rows();
                return seconds;
            });
        bench::BenchAlternated::report(state, figures);
    }
    if (rows == 0 || floorFound != static_cast<std::size_t>(rows))
        state.SkipWithError("the search and the floor did not find the same logins");
}
BENCHMARK(BM_SearchKeystrokeBesideFloor)->Arg(31)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kestrin

BENCHMARK_MAIN();
