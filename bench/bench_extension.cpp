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
#include <openssl/evp.h>
#include <plist/plist.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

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
constexpr const char* kUnlockFloor = "pbkdf2 + cipher";
constexpr const char* kSearchFloor = "substring scan";
constexpr const char* kFileFloor = "file read and parsed";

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
            CryptoHelper::sharedInstance()->hmaSH1Salt(kDeviceID, ExtensionSharedGroupManager::kIterations, kPIN);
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

void BM_FloorPbkdf2AndCipherAloneOf10000Logins(benchmark::State& state) {
    if (!device().written) return state.SkipWithError("the shared file could not be written");
    const std::string salt = kDeviceID;
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    std::vector<std::string> clear(device().cipherTexts.size());
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        unsigned char master[32];
        ::PKCS5_PBKDF2_HMAC_SHA1(kPIN, 4, reinterpret_cast<const unsigned char*>(salt.data()),
                               static_cast<int>(salt.size()), ExtensionSharedGroupManager::kIterations, 32, master);
        std::string dataKey;
        bool opened = decryptAlone(context, device().encryptedKey, std::span<const uint8_t>(master, 32), dataKey);
        for (std::size_t i = 0; opened && i < clear.size(); ++i)
            opened = decryptAlone(context, device().cipherTexts[i], bytesOf(dataKey), clear[i]);
        BenchFloors::record(kUnlockFloor, BenchFloors::since(start));
        if (!opened) {
            EVP_CIPHER_CTX_free(context);
            return state.SkipWithError("the cipher did not open the entries");
        }
        benchmark::DoNotOptimize(clear.data());
    }
    EVP_CIPHER_CTX_free(context);
}
BENCHMARK(BM_FloorPbkdf2AndCipherAloneOf10000Logins)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_FloorFileReadAndParsedAlone(benchmark::State& state) {
    if (!device().written) return state.SkipWithError("the shared file could not be written");
    const auto path = ExtensionSharedGroupManager::dataURLInSharedContext();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::optional<platform::Bytes> bytes = platform::NSFileManager::contentsAtPath(path);
        plist_t root = nullptr;
        if (bytes)
            plist_from_xml(reinterpret_cast<const char*>(bytes->data()), static_cast<uint32_t>(bytes->size()), &root);
        const bool parsed = root && plist_get_node_type(root) == PLIST_DICT;
        plist_free(root);
        BenchFloors::record(kFileFloor, BenchFloors::since(start));
        if (!parsed) return state.SkipWithError("the file could not be parsed");
    }
}
BENCHMARK(BM_FloorFileReadAndParsedAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_FloorSubstringScanOf10000Logins(benchmark::State& state) {
    ExtensionList opened;
    if (!opened.manager->isPasswordGood(kPIN)) return state.SkipWithError("the PIN did not open the file");
    const std::string word = kSearch;
    const auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    const auto holds = [&](const std::optional<std::string>& text) {
        return text && std::search(text->begin(), text->end(), word.begin(), word.end(), same) != text->end();
    };
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::size_t> found;
        const auto& logins = opened.manager->allItems();
        for (std::size_t i = 0; i < logins.size(); ++i)
            if (holds(logins[i].login) + holds(logins[i].url) + holds(logins[i].title) > 0) found.push_back(i);
        BenchFloors::record(kSearchFloor, BenchFloors::since(start));
        benchmark::DoNotOptimize(found.data());
    }
}
BENCHMARK(BM_FloorSubstringScanOf10000Logins)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_PinUnlockAndFirstListOf10000Logins(benchmark::State& state) {
    if (!device().written) return state.SkipWithError("the shared file could not be written");
    double seconds = 0;
    for (auto _ : state) {
        // A new extension each time: nothing opened yet, the list empty.
        state.PauseTiming();
        auto fresh = std::make_unique<ExtensionList>();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const bool good = fresh->manager->isPasswordGood(kPIN);
        const long rows = fresh->rows();
        seconds += BenchFloors::since(start);
        state.PauseTiming();
        fresh.reset();
        state.ResumeTiming();
        if (!good || rows != kLogins) return state.SkipWithError("the PIN did not open the whole list");
    }
    const double each = seconds / static_cast<double>(state.iterations());
    state.counters["x_floor"] = BenchFloors::multipleOf(each, {kUnlockFloor});
    state.counters["x_floor_with_file"] = BenchFloors::multipleOf(each, {kUnlockFloor, kFileFloor});
}
BENCHMARK(BM_PinUnlockAndFirstListOf10000Logins)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_SearchKeystrokeOver10000Logins(benchmark::State& state) {
    ExtensionList opened;
    if (!opened.manager->isPasswordGood(kPIN)) return state.SkipWithError("the PIN did not open the file");
    auto searchBar = opened.list->searchBar();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        searchBar->setText(kSearch);
        opened.list->searchBarTextDidChange(*searchBar, kSearch);
        seconds += BenchFloors::since(start);
        if (opened.rows() == 0) return state.SkipWithError("the search found nothing");
    }
    state.counters["x_floor"] =
        BenchFloors::multipleOf(seconds / static_cast<double>(state.iterations()), {kSearchFloor});
}
BENCHMARK(BM_SearchKeystrokeOver10000Logins)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
}  // namespace kestrin

BENCHMARK_MAIN();
