// The sharing package's trip through the backend: a 256 MiB package uploaded
// with the backend client (as "items.vqis") and downloaded again, against
// kestrin-backend's service on loopback, beside the floor: the same upload
// and download by libcurl alone (the library of the curl program) against the
// same service, run in turn with the client's. Each measure reports the
// median of its per-round ratios to the floor ("x_floor").
// KESTRIN_BENCH_SHARING_MIB changes the size (MiB).
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend-server/BackendService.h"
#include "bench/BenchDeviceFolder.h"
#include "bench/BenchAlternated.h"
#include "bench/BenchFloors.h"
#include "bench/BenchMemory.h"
#include "platform/backend/BackendAddress.h"
#include "platform/backend/BackendCredential.h"
#include "platform/backend/BackendFile.h"
#include "platform/backend/BackendObject.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/NSUserDefaults.h"

namespace {

std::size_t packageBytes() {
    const char* mib = std::getenv("KESTRIN_BENCH_SHARING_MIB");
    return static_cast<std::size_t>(mib ? std::strtoull(mib, nullptr, 10) : 256) << 20;
}

struct Fixture {
    kestrin::bench::BenchDeviceFolder device{"sharing"};
    kestrin::backend::BackendService service;
    std::string address;
    platform::Bytes package;
    std::string stored;  // the url of a file uploaded once, for the downloads
    // The secret of the record that holds the stored file: the service
    // serves a file only to those who may read a record holding it.
    std::optional<platform::BackendCredential> reader;

    Fixture() {
        std::string message;
        if (!service.start(device.root / "cloud", "127.0.0.1", 0, &message)) std::abort();
        address = "http://127.0.0.1:" + std::to_string(service.port());
        platform::NSUserDefaults::standardUserDefaults()->setObject(platform::Value(address),
                                                                    platform::BackendAddress::kSettingKey);
        package.resize(packageBytes());
        std::uint64_t state = 88172645463325252ULL;
        for (auto& byte : package) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            byte = static_cast<std::uint8_t>(state);
        }
        auto file = uploaded(package);
        stored = file->url();
        auto holder = platform::BackendObject::objectWithClassName("Note");
        holder->setFile(file, "vqis");
        bool done = false, saved = false;
        holder->saveInBackgroundWithBlock([&](bool ok, const auto&) { saved = ok, done = true; });
        platform::MainRunLoop::runUntil([&] { return done; }, 600);
        if (!saved || !holder->credential()) std::abort();
        reader = holder->credential();
    }

    // Uploads the bytes (read into memory before, as the service does)
    // through the backend client; the stored file's url.
    std::string upload(platform::Bytes bytes) { return uploaded(std::move(bytes))->url(); }
    std::shared_ptr<platform::BackendFile> uploaded(platform::Bytes bytes) {
        auto file = platform::BackendFile::fileWithName("items.vqis", std::move(bytes));
        bool done = false;
        bool ok = false;
        file->saveInBackgroundWithBlock([&](bool succeeded, const auto&) { ok = succeeded, done = true; }, nullptr);
        platform::MainRunLoop::runUntil([&] { return done; }, 600);
        if (!ok) std::abort();
        return file;
    }
    // Downloads the stored file through the backend client: its size, 0
    // when the download failed.
    std::size_t download() {
        auto file = platform::BackendFile::fromPointer({{"__type", "File"}, {"name", "items.vqis"}, {"url", stored}});
        bool done = false;
        std::size_t size = 0;
        file->getDataInBackgroundWithBlock(
            [&](const platform::Bytes& data, const auto& error) {
                size = error ? 0 : data.size();
                done = true;
            },
            nullptr, reader);
        platform::MainRunLoop::runUntil([&] { return done; }, 600);
        return size;
    }
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

size_t intoString(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// libcurl alone: one POST of the bytes, or one GET into memory.
bool curlTransfer(const std::string& url, const platform::Bytes* body, std::string* answer,
                  const std::optional<platform::BackendCredential>& credential = std::nullopt) {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, &curl_slist_free_all);
    if (credential) {
        const std::string header = std::string(credential->headerName()) + ": " + credential->value;
        headers.reset(curl_slist_append(nullptr, header.c_str()));
        curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    }
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &intoString);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, answer);
    if (body) {
        curl_easy_setopt(curl.get(), CURLOPT_POST, 1L);
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body->data());
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    }
    long status = 0;
    const bool ok = curl_easy_perform(curl.get()) == CURLE_OK &&
                    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
    return ok;
}

double secondsOf(const std::function<bool()>& transfer, bool& ok) {
    const auto start = std::chrono::steady_clock::now();
    ok = transfer() && ok;
    return kestrin::bench::BenchFloors::since(start);
}

// An upload by the backend client and one by libcurl alone, in turn.
void BM_BackendClientUploadBesideCurl(benchmark::State& state) {
    auto& f = fixture();
    bool curlOK = true, clientOK = true;
    for (auto _ : state) {
        const auto figures = kestrin::bench::BenchAlternated::run(
            static_cast<int>(state.range(0)),
            [&] {
                return secondsOf(
                    [&] {
                        std::string answer;
                        return curlTransfer(f.address + "/files/items.vqis", &f.package, &answer);
                    },
                    curlOK);
            },
            [&] {
                platform::Bytes bytes = f.package;  // the copy is not the client's work
                return secondsOf([&] { return !f.upload(std::move(bytes)).empty(); }, clientOK);
            });
        kestrin::bench::BenchAlternated::report(state, figures);
    }
    state.counters["peak_rss_MiB"] = static_cast<double>(kestrin::bench::peakResidentKiB()) / 1024.0;
    state.counters["MiB"] = static_cast<double>(f.package.size()) / (1 << 20);
    if (!curlOK) state.SkipWithError("the curl upload failed");
    if (!clientOK) state.SkipWithError("the client's upload failed");
}

// A download by the backend client and one by libcurl alone, in turn.
void BM_BackendClientDownloadBesideCurl(benchmark::State& state) {
    auto& f = fixture();
    bool curlOK = true, clientOK = true;
    for (auto _ : state) {
        const auto figures = kestrin::bench::BenchAlternated::run(
            static_cast<int>(state.range(0)),
            [&] {
                std::string answer;
                answer.reserve(f.package.size());
                return secondsOf(
                    [&] {
                        return curlTransfer(f.address + "/files/" + f.stored, nullptr, &answer, f.reader) &&
                               answer.size() == f.package.size();
                    },
                    curlOK);
            },
            [&] { return secondsOf([&] { return f.download() == f.package.size(); }, clientOK); });
        kestrin::bench::BenchAlternated::report(state, figures);
    }
    state.counters["peak_rss_MiB"] = static_cast<double>(kestrin::bench::peakResidentKiB()) / 1024.0;
    state.counters["MiB"] = static_cast<double>(f.package.size()) / (1 << 20);
    if (!curlOK) state.SkipWithError("the curl download failed");
    if (!clientOK) state.SkipWithError("the client's download failed");
}

BENCHMARK(BM_BackendClientUploadBesideCurl)
    ->Arg(5)
    ->ArgName("rounds")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BackendClientDownloadBesideCurl)
    ->Arg(5)
    ->ArgName("rounds")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
