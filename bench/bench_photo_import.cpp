// The photo-library import of photos and a large video into a category,
// beside two floors in the same run: the store's own streamed encryption of
// the same files into the same store, and, for the photos, the bare work the
// import must do for each of them (decode, encode again as JPEG at the
// store's quality, encrypt and write the result). The library lives in the
// device folder under TMPDIR (point it into the build folder); the video is
// written out whole (no holes, which the kernel would zero on every read, a
// cost the floor's copy escapes) and encrypted streaming from the library's
// file. The photos are prepared on one worker per CPU the process may run
// on. BM_PhotoLibraryImport runs, in turn and repeated, the import of 50,
// 200 or 1,000 photos into a fresh vault and its floor: the codec work the
// import must do for each photo (decode, encode at the store's quality,
// encrypt) spread on as many threads as the import has workers, then the
// durable writes of the files and records its items require (see
// durableWritesFloorMs); it prints the medians and their median ratio
// (`x_floor`) with the machine's load. BM_PhotoLibraryImportPeakMemory runs
// each count's import in three fresh processes of this program and prints the
// median of their resident peaks above the open vault: a counter read after
// pages freed by an earlier run would undercount. The video rows print
// peak_rss_MiB, the resident peak of the run, and MiB_per_s.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <thread>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchAlternated.h"
#include "bench/BenchFloors.h"
#include "bench/BenchMemory.h"
#include "bench/BenchVaultDevice.h"
#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/NSMutableData+Crypto.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/ImageEncoder.h"
#include "platform/media/PHAsset.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/uikit/UIViewAnimationTiming.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "media/PhotoLibraryImportQueue.h"
#include "store/NSURL+file_structure.h"
#include "store/Vault.h"
#include "ui/pictures/ImportMediaManager.h"

namespace fs = std::filesystem;
using namespace kestrin;

namespace {


platform::Bytes photoBytes() {
    auto context = platform::CGContext::createImageContext({1024, 768}, true, 1.0);
    for (int i = 0; i < 8; ++i) {
        context->setFillColor(platform::UIColor(i / 8.0, 0.3, 1 - i / 8.0, 1));
        context->fillRect(platform::CGRectMake(i * 128, 0, 128, 768));
    }
    return platform::ImageEncoder::jpeg(*context->makeImage(), 0.9).value_or(platform::Bytes{});
}

// The library: `photos` photos (one JPEG written that many times) or one video.
std::vector<fs::path> fillLibrary(bool video, long videoMiB, long photos = 200) {
    const auto folder = platform::PhotoLibrary::folder();
    fs::create_directories(folder);
    std::vector<fs::path> files;
    if (video) {
        const auto path = folder / "MOV_0001.MOV";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) std::abort();
        const std::vector<char> mebibyte(1024 * 1024, 'v');
        for (long written = 0; written < videoMiB; ++written)
            if (::write(fd, mebibyte.data(), mebibyte.size()) != ssize_t(mebibyte.size())) std::abort();
        ::close(fd);
        files.push_back(path);
        return files;
    }
    const auto bytes = photoBytes();
    for (long i = 0; i < photos; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04ld.JPG", i);
        const int fd = ::open((folder / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::abort();
        ::close(fd);
        files.push_back(folder / name);
    }
    return files;
}

std::uintmax_t totalBytes(const std::vector<fs::path>& files) {
    std::uintmax_t total = 0;
    for (const auto& f : files) total += fs::file_size(f);
    return total;
}

// The bare work of the import on each photo, one after the other: read,
// decoded within the import's pixel bound, encoded again as JPEG at the
// quality the store writes a picture document with (0.7), and the result
// encrypted and written by the store's own writer. False when one failed.
bool codecFloor(const std::vector<fs::path>& files, const fs::path& destination, const file_structure::DeviceID& deviceID) {
    bool ok = true;
    for (const auto& file : files) {
        auto data = platform::NSFileManager::contentsAtPath(file);
        auto pixels = data ? platform::ImageDecoder::decodeWithin(*data, ImportMediaManager::kMaxPixels) : nullptr;
        auto encoded = pixels ? platform::ImageEncoder::jpeg(*pixels, 0.7) : std::nullopt;
        ok = ok && encoded &&
             file_structure::encryptAndWrite(destination / file.filename(), *encoded, deviceID,
                                             *Vault::app()->dataKeys());
    }
    return ok;
}

// The regular files under `root` and their sizes.
std::map<fs::path, std::uintmax_t> filesUnder(const fs::path& root) {
    std::map<fs::path, std::uintmax_t> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files[fs::relative(it->path(), root)] = it->file_size(ec);
    return files;
}

// The durable writes the stored format requires for the files an import
// added (their paths and sizes, relative to the store's folder) and for one
// record per new item folder, measured bare: the same folders made, each
// file written under a temporary name beside its place, every file synced
// (from as many threads as the store's batch uses), renamed into place, every
// new folder and its parent synced, and the records inserted in one
// transaction of a bare database in the store's journal mode. The bytes are
// ready before the clock starts: the cipher is in the codec floor. Wall
// milliseconds; negative when a call failed.
double durableWritesFloorMs(const fs::path& work, const std::map<fs::path, std::uintmax_t>& added,
                            std::size_t records, std::uintmax_t recordBytes) {
    fs::create_directories(work);
    std::vector<fs::path> targets;
    std::vector<std::uintmax_t> sizes;
    for (const auto& [path, size] : added) {
        targets.push_back(work / path);
        sizes.push_back(size);
    }
    std::uintmax_t largest = recordBytes;
    for (auto size : sizes) largest = std::max(largest, size);
    const std::vector<char> content(largest, 'p');
    const auto database = work / "records-floor.sqlite";
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(database.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, "PRAGMA journal_mode=DELETE; CREATE TABLE item(id INTEGER PRIMARY KEY, body BLOB);",
                           nullptr, nullptr, nullptr) == SQLITE_OK;
    const auto begin = std::chrono::steady_clock::now();
    std::set<fs::path> folders;
    for (std::size_t i = 0; ok && i < targets.size(); ++i) {
        for (auto folder = targets[i].parent_path(); folder != work && !fs::exists(folder); folder = folder.parent_path())
            folders.insert(folder);
        std::error_code ec;
        fs::create_directories(targets[i].parent_path(), ec);
        const auto temporary = targets[i].string() + ".tmp";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ok = fd >= 0 && ::write(fd, content.data(), sizes[i]) == ssize_t(sizes[i]);
        if (fd >= 0) ok = ::close(fd) == 0 && ok;
    }
    // Every path given synced from the batch's threads.
    auto syncAll = [](const std::vector<std::string>& paths) {
        std::atomic<std::size_t> next{0};
        std::atomic<bool> good{true};
        {
            std::vector<std::jthread> threads;
            for (std::size_t t = 0; t < 16; ++t)
                threads.emplace_back([&] {
                    for (std::size_t i = next++; i < paths.size(); i = next++) {
                        const int fd = ::open(paths[i].c_str(), O_RDONLY | O_CLOEXEC);
                        if (fd < 0 || ::fsync(fd) != 0) good = false;
                        if (fd >= 0) ::close(fd);
                    }
                });
        }
        return good.load();
    };
    std::vector<std::string> temporaries;
    for (const auto& target : targets) temporaries.push_back(target.string() + ".tmp");
    ok = ok && syncAll(temporaries);
    for (std::size_t i = 0; ok && i < targets.size(); ++i) ok = ::rename(temporaries[i].c_str(), targets[i].c_str()) == 0;
    std::set<fs::path> synced;
    for (const auto& target : targets) synced.insert(target.parent_path());
    for (const auto& folder : folders) synced.insert(folder.parent_path());
    ok = ok && syncAll(std::vector<std::string>(synced.begin(), synced.end()));
    sqlite3_stmt* insert = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO item(body) VALUES(?)", -1, &insert, nullptr) == SQLITE_OK &&
         sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (std::size_t i = 0; ok && i < records; ++i) {
        sqlite3_bind_blob(insert, 1, content.data(), int(recordBytes), SQLITE_STATIC);
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return ok ? ms : -1;
}

void report(benchmark::State& state, std::uintmax_t bytes, long peakKiB) {
    state.counters["peak_rss_MiB"] = double(peakKiB) / 1024.0;
    state.counters["MiB_per_s"] =
        benchmark::Counter(double(bytes) * double(state.iterations()) / (1024.0 * 1024.0), benchmark::Counter::kIsRate);
}

// One import of every asset of the library into the device's first
// category, from a window's controller, as the app runs it. Wall
// milliseconds; negative when an asset did not come in.
double importLibrary(bench::BenchVaultDevice& device) {
    platform::Clock::useVirtual();
    platform::UIViewAnimationTiming::setMode(platform::UIViewAnimationTiming::Mode::Immediate);
    auto window = std::make_shared<platform::UIWindow>();
    auto from = std::make_shared<platform::UIViewController>();
    window->setRootViewController(from);
    window->makeKeyAndVisible();
    auto category = device.categories().front();
    bool done = false;
    const auto begin = std::chrono::steady_clock::now();
    ImportMediaManager::importMediaAssets(category, from, platform::PHAsset::fetchAssets(), [&] { done = true; });
    while (!done && ImportMediaManager::sharedInstance()->isImporting()) {
        platform::MainRunLoop::advanceVirtualClock(0.1);
        platform::MainRunLoop::runUntil([&] { return done; }, 0.01);
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    const bool ok = done && ImportMediaManager::sharedInstance()->failedNames().empty();
    window.reset();
    platform::MainRunLoop::reset();
    platform::Clock::useReal();
    return ok ? ms : -1;
}

// The codec work the import must do for each photo, spread on `workers`
// threads as the import spreads it: read, decoded within the import's pixel
// bound, encoded again as JPEG at the quality the store writes a picture
// document with (0.7) and encrypted, in memory (the writes are the durable
// floor's). Wall milliseconds; negative when a photo failed.
double codecFloorOnWorkersMs(const std::vector<fs::path>& files, const file_structure::DeviceID& deviceID,
                             std::size_t workers) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> ok{true};
    const auto begin = std::chrono::steady_clock::now();
    {
        std::vector<std::jthread> threads;
        for (std::size_t t = 0; t < workers; ++t)
            threads.emplace_back([&] {
                for (std::size_t i = next++; i < files.size(); i = next++) {
                    auto data = platform::NSFileManager::contentsAtPath(files[i]);
                    auto pixels = data ? platform::ImageDecoder::decodeWithin(*data, ImportMediaManager::kMaxPixels)
                                       : nullptr;
                    auto encoded = pixels ? platform::ImageEncoder::jpeg(*pixels, 0.7) : std::nullopt;
                    if (!encoded || !Crypto::encrypWithDeviceIDIfNecessary(*encoded, deviceID, *Vault::app()->dataKeys())) ok = false;
                }
            });
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    return ok ? ms : -1;
}

// What an import added under the store's folder: its new files (the
// databases and their journals aside), and the bytes the databases grew by.
struct Added {
    std::map<fs::path, std::uintmax_t> files;
    std::uintmax_t databaseGrowth = 0;
};

Added addedUnder(const fs::path& store, const std::map<fs::path, std::uintmax_t>& before) {
    Added added;
    for (const auto& [path, size] : filesUnder(store)) {
        if (path.extension() == ".sqlite") {
            const auto was = before.find(path);
            const auto old = was == before.end() ? 0 : was->second;
            added.databaseGrowth += size > old ? size - old : 0;
        } else if (!before.count(path) && path.string().find(".sqlite-") == std::string::npos) {
            added.files[path] = size;
        }
    }
    return added;
}

// Arguments: the number of photos, the alternated rounds. Each round runs
// the floor, then the import of the photos into a fresh vault: the floor is
// the codec work on as many threads as the import has workers
// (codecFloorOnWorkersMs), then the durable writes of the files and records
// the import adds (durableWritesFloorMs, on the files the first, untimed
// import added). Printed: the medians of the floor, of the import and of
// their ratio, the load, the floor's two parts.
void BM_PhotoLibraryImport(benchmark::State& state) {
    const auto photos = std::size_t(state.range(0));
    const int rounds = int(state.range(1));
    const std::size_t workers = PhotoLibraryImportQueue::workersForThisProcess();
    bench::AlternatedFigures figures;
    std::vector<double> codecRuns, durableRuns;
    double filesPerPhoto = 0;
    for (auto _ : state) {
        bool failed = false;
        // One fresh vault and library per import.
        auto importOnce = [&](Added* added) {
            bench::BenchVaultDevice device("photo-import", {"imports"});
            fillLibrary(false, 0, long(photos));
            const auto store = device.root / "device";
            const auto before = filesUnder(store);
            const double ms = importLibrary(device);
            if (added) *added = addedUnder(store, before);
            return ms;
        };
        Added added;
        failed = importOnce(&added) < 0;
        filesPerPhoto = double(added.files.size()) / double(photos);
        const auto recordBytes = std::max<std::uintmax_t>(added.databaseGrowth / photos, 64);
        figures = bench::BenchAlternated::run(
            rounds,
            [&] {
                bench::BenchVaultDevice device("photo-floor", {"imports"});
                const auto files = fillLibrary(false, 0, long(photos));
                const double codec = codecFloorOnWorkersMs(files, CryptoHelper::getDeviceID(), workers);
                const double durable =
                    durableWritesFloorMs(device.root / "durable-floor", added.files, photos, recordBytes);
                failed = failed || codec < 0 || durable < 0;
                codecRuns.push_back(codec);
                durableRuns.push_back(durable);
                return (codec + durable) / 1e3;
            },
            [&] {
                const double ms = importOnce(nullptr);
                failed = failed || ms < 0;
                return ms / 1e3;
            });
        if (failed) state.SkipWithError("the import or its floor did not bring every photo in");
    }
    bench::BenchAlternated::report(state, figures);
    state.counters["photos"] = double(photos);
    state.counters["workers"] = double(workers);
    state.counters["codec_floor_ms"] = bench::BenchFloors::medianOf(codecRuns);
    state.counters["durable_floor_ms"] = bench::BenchFloors::medianOf(durableRuns);
    state.counters["files_per_photo"] = filesPerPhoto;
}

// The video rows. Arguments: unused, the video's size in MiB.
void BM_VideoLibraryImport(benchmark::State& state) {
    std::uintmax_t bytes = 0;
    long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            bench::BenchVaultDevice device("video-import", {"imports"});
            const auto files = fillLibrary(true, state.range(1));
            bytes = totalBytes(files);
            bench::resetPeakResident();
            state.ResumeTiming();
            const double ms = importLibrary(device);
            state.PauseTiming();
            peak = std::max(peak, bench::peakResidentSinceResetKiB());
            if (ms < 0) state.SkipWithError("the import did not bring every asset in");
        }
        state.ResumeTiming();
    }
    report(state, bytes, peak);
}

// ---- Peak memory of the photo import, each count in a fresh process ----

constexpr const char* kPeakMode = "--photo-import-peak";

// Run in a process of its own: the vault opened and the library filled with
// `photos` photos, then the import; prints the peak resident memory above the
// open vault in KiB ("peak_above_open_vault_kib N", -1 when the import
// failed) and the import's wall milliseconds ("import_ms T").
int measureImportPeak(long photos) {
    bench::BenchVaultDevice device("photo-peak", {"imports"});
    fillLibrary(false, 0, photos);
    const bool reset = bench::resetPeakResident();
    const long base = reset ? bench::currentResidentKiB() : bench::peakResidentKiB();
    const double ms = importLibrary(device);
    const long peak = reset ? bench::peakResidentSinceResetKiB() : bench::peakResidentKiB();
    std::printf("peak_above_open_vault_kib %ld\nimport_ms %.1f\n", ms >= 0 ? peak - base : -1L, ms);
    return ms >= 0 ? 0 : 1;
}

// Argument: the number of photos. Three fresh processes; the median.
void BM_PhotoLibraryImportPeakMemory(benchmark::State& state) {
    std::vector<double> runs;
    for (auto _ : state) {
        for (int run = 0; run < 3; ++run) {
            const long kib = bench::peakAboveOpenVaultInFreshProcessKiB(kPeakMode, long(state.range(0)));
            if (kib < 0) {
                state.SkipWithError("the import's process failed");
                return;
            }
            runs.push_back(double(kib) / 1024.0);
        }
    }
    state.counters["photos"] = double(state.range(0));
    state.counters["peak_above_open_vault_MiB"] = bench::BenchFloors::medianOf(runs);
    state.counters["bound_MiB"] = 64;
    state.counters["load"] = bench::BenchAlternated::loadAverage();
}

// The floor: each library file copied (not timed), then encrypted streaming
// into an item's file of the same store, as the commit does.
void BM_StoreStreamedEncryption(benchmark::State& state) {
    const bool video = state.range(0) == 1;
    std::uintmax_t bytes = 0;
    long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            bench::BenchVaultDevice device("photo-floor", {"imports"});
            const auto files = fillLibrary(video, state.range(1));
            bytes = totalBytes(files);
            const auto work = device.root / "work";
            fs::create_directories(work);
            std::vector<fs::path> copies;
            for (const auto& f : files) {
                copies.push_back(work / f.filename());
                fs::copy_file(f, copies.back(), fs::copy_options::overwrite_existing);
            }
            const auto destination = device.root / "device" / "encrypted";
            fs::create_directories(destination);
            const auto deviceID = CryptoHelper::getDeviceID();
            bool ok = true;
            bench::resetPeakResident();
            state.ResumeTiming();
            for (const auto& copy : copies)
                file_structure::moveAndEncryptFile(destination / copy.filename(), copy, deviceID,
                                                   *Vault::app()->dataKeys(),
                                                   [&](bool success) { ok = ok && success; });
            state.PauseTiming();
            peak = std::max(peak, bench::peakResidentSinceResetKiB());
            if (!ok) state.SkipWithError("encryption failed");
        }
        state.ResumeTiming();
    }
    report(state, bytes, peak);
}

// The photos' second floor: the codec floor (see codecFloor) with the same
// libraries and nothing else.
void BM_PhotoDecodeEncodeEncryptFloor(benchmark::State& state) {
    std::uintmax_t bytes = 0;
    long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            bench::BenchVaultDevice device("photo-codec-floor", {"imports"});
            const auto files = fillLibrary(false, 0);
            bytes = totalBytes(files);
            const auto destination = device.root / "device" / "encoded";
            fs::create_directories(destination);
            const auto deviceID = CryptoHelper::getDeviceID();
            bench::resetPeakResident();
            state.ResumeTiming();
            const bool ok = codecFloor(files, destination, deviceID);
            state.PauseTiming();
            peak = std::max(peak, bench::peakResidentSinceResetKiB());
            if (!ok) state.SkipWithError("a photo did not go through");
        }
        state.ResumeTiming();
    }
    report(state, bytes, peak);
}

}  // namespace

BENCHMARK(BM_StoreStreamedEncryption)->Args({0, 0})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PhotoDecodeEncodeEncryptFloor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PhotoLibraryImport)->Args({50, 5})->Args({200, 5})->Args({1000, 3})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PhotoLibraryImportPeakMemory)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StoreStreamedEncryption)->Args({1, 128})->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_VideoLibraryImport)->Args({1, 128})->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_StoreStreamedEncryption)->Args({1, 1024})->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_VideoLibraryImport)->Args({1, 1024})->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == kPeakMode) return measureImportPeak(std::atol(argv[2]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
