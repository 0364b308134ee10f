// Sharing packages of 200 web logins and a 256 MiB video, built and read
// through the package writer and reader, against the floor of the same bytes
// through the cipher alone plus the standard zip tools (`zip -P` to build,
// `unzip -P` to read), in the same run. The peak resident memory of each step
// shows that files pass in chunks, not whole.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backup/ArchiveFolderFlight.h"
#include "bench/BenchGeneratedFile.h"
#include "bench/BenchMemory.h"
#include "bench/BenchVaultDevice.h"
#include "bench/BenchZipTool.h"
#include "crypto/CryptoSettings.h"
#include "crypto/FileCipher.h"
#include "crypto/NSMutableData+Crypto.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/PropertyList.h"
#include "sharing/ImportExportUtil+VQIS.h"
#include "sharing/SharingPackageServices.h"
#include "store/FileReencryption.h"
#include "store/ITEM+File_Representation.h"
#include "store/ITEM.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"
#include "store/ZMFileType.h"

namespace {

namespace fs = std::filesystem;
using kestrin::VQIS::ImportExportUtil;

constexpr int kWebLogins = 200;
constexpr uint64_t kVideoBytes = uint64_t{256} << 20;
constexpr const char* kVideoID = "B1DE0B1D-E0B1-4DE0-8B1D-E0B1DE0B1DE0";
// The reader has to get the same salt and access key the writer used, so both benchmarks take them
// from here.
constexpr const char* kSalt = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
constexpr const char* kAccessKey = "482913";
// Encrypts the video's name and content here, and BM_CipherAndZipTool opens the files of every
// item folder with it, web logins included. The key the device encrypts its logins with has to be
// this one too.
constexpr const char* kDeviceKey = "0123456789abcdef0123456789ABCDEF";

// The vault with the shared items, made once for the whole run.
struct SharingBench {
    // The order matters: the logins and the video must be in the store before getAllItems() is
    // asked, or they would be missing from the items, the folders and the byte count.
    SharingBench() : device("sharing", kestrin::bench::numberedCategories(4)) {
        device.createWebLogins(kWebLogins, 2);
        addVideo();
        // Keeps only records whose category begins with "CATEGORY-". rfind from position 0 can
        // match only at the start, so "CATEGORY-0" passes and "MY-CATEGORY-0" does not; a record
        // without a category is passed over.
        for (const auto& record : kestrin::ContextManagement::sharedInstance()->getAllItems())
            if (record->CAT_NAME() && record->CAT_NAME()->rfind("CATEGORY-", 0) == 0)
                items.push_back(kestrin::ItemInterationController::initWithItem(record));
        for (const auto& item : items) {
            // An item's folder is the one that holds its information list. Its size as stored,
            // encrypted files included, is what the throughput figures count.
            const auto folder = item->urlForFileType(kestrin::FileTypeItemInfo)->parent_path();
            folders.push_back(folder);
            bytes += kestrin::file_information::sizeInBytes(folder);
        }
        work = device.root / "work";
        fs::create_directories(work);
        services = kestrin::SharingPackageServices::live();
    }

    // Builds by hand what a stored file item consists of: the record, the information list in the
    // item's folder, and the encrypted content beside it as "file".
    void addVideo() {
        auto& store = *device.local;
        auto item = std::dynamic_pointer_cast<kestrin::ITEM>(
            store.moc()->insertNewObjectForEntityForName(kestrin::ITEM::kEntityName));
        item->setITEM_ID(std::string(kVideoID));
        item->setCAT_NAME(std::string("CATEGORY-0"));
        item->setXIB_NAME(std::string("Standard"));
        item->setENCRYPT_DEVICE(kestrin::CryptoHelper::getDeviceID());
        // The name is encrypted in place, so the same buffer then goes into the record.
        platform::Bytes name = platform::toBytes("video.mov");
        if (!kestrin::Crypto::encryptWithBinaryKey(name, platform::toBytes(kDeviceKey))) std::abort();
        item->setENC_FILE_NAME(name);
        store.moc()->save();
        const auto info = *kestrin::file_structure::URLForItem(kVideoID, "CATEGORY-0", kestrin::FileTypeItemInfo, store);
        fs::create_directories(info.parent_path());
        // Written after all the setters above, so that the list carries the same values as the
        // record.
        platform::PropertyList::writeFile(kestrin::File_Representation::toDictionary(*item), info,
                                          platform::PropertyList::Format::XML);
        // The clear video is made outside the item's folder, which gets only the encrypted copy,
        // and is removed once that exists. For a moment the disk holds both, about 512 MiB.
        const auto clear = device.root / "video-clear";
        kestrin::bench::writeGeneratedFile(clear, kVideoBytes, 1000, false);
        if (!kestrin::FileCipher::encryptFileAtPath(clear, info.parent_path() / "file", platform::toBytes(kDeviceKey),
                                                    nullptr))
            std::abort();
        fs::remove(clear);
    }

    // Declared first, so it is built before the members that depend on it and destroyed after
    // them.
    kestrin::bench::BenchVaultDevice device;
    std::vector<std::shared_ptr<kestrin::ItemInterationController>> items;
    std::vector<fs::path> folders;
    fs::path work;
    int64_t bytes = 0;
    ImportExportUtil::Services services;
    // Set by BM_PackageWriter and read by BM_PackageReader; empty until the writer has run.
    std::optional<fs::path> package;
};

std::unique_ptr<SharingBench>& bench() {
    static std::unique_ptr<SharingBench> instance;
    return instance;
}

// Built on first use. Each benchmark calls this before its timed loop, so making the vault is not
// measured.
SharingBench& vault() {
    if (!bench()) bench() = std::make_unique<SharingBench>();
    return *bench();
}

// Gives the baseline that finish() subtracts. After a successful reset it is 0; otherwise it is
// the peak so far, and only growth beyond that shows: a baseline of 307200 KiB and a later peak of
// 358400 KiB report 50 MiB.
long startPeak() { return kestrin::bench::resetPeakResident() ? 0 : kestrin::bench::peakResidentKiB(); }

void finish(benchmark::State& state, int64_t bytes, long peakBefore) {
    state.SetBytesProcessed(bytes * static_cast<int64_t>(state.iterations()));
    state.counters["peak_rss_MiB"] =
        static_cast<double>(kestrin::bench::peakResidentSinceResetKiB() - peakBefore) / 1024.0;
}

// Every encrypted file below the folder re-encrypted from one key to another
// by the cipher alone, into the same place below `to` (or where it is without
// one); the item information lists are copied as they are.
bool reencryptTree(const fs::path& from, const std::optional<fs::path>& to, std::span<const uint8_t> oldKey,
                   std::span<const uint8_t> newKey) {
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        // Empty files are skipped, so they do not appear below `to`.
        if (!entry.is_regular_file() || entry.file_size() == 0) continue;
        if (entry.path().extension() == ".plist") {
            // The path relative to `from` is kept below `to`. copy_file neither creates folders
            // nor overwrites a file by default, so the caller provides a fresh target folder.
            if (to) fs::copy_file(entry.path(), *to / entry.path().lexically_relative(from));
            continue;
        }
        const bool ok = to ? kestrin::FileReencryption::reencryptFileToPath(
                                 entry.path(), *to / entry.path().lexically_relative(from), oldKey, newKey, nullptr)
                           : kestrin::FileReencryption::reencryptFileAtPath(entry.path(), oldKey, newKey, nullptr);
        if (!ok) return false;
    }
    return true;
}

// BM_CipherAndZipTool encrypts to this key and BM_UnzipToolAndCipher decrypts from it. The 36
// characters serve as key bytes just as they are written.
const platform::Bytes kShareDataKey = platform::toBytes("11111111-2222-4333-8444-555555555555");

void BM_PackageWriter(benchmark::State& state) {
    auto& v = vault();
    // Taken after vault(), so that the memory used to build the vault does not count as the
    // writer's.
    const long peak = startPeak();
    for (auto _ : state) {
        bool done = false, ok = false;
        ImportExportUtil(v.services).prepareSharingForItems(v.items, kSalt, kAccessKey, nullptr, nullptr,
                                                            [&](bool good, std::optional<fs::path> path) {
                                                                done = true;
                                                                ok = good;
                                                                v.package = path;
                                                            });
        // The wait is for `done`, not `ok`, so a failed build ends it as well.
        platform::MainRunLoop::runUntil([&] { return done; }, 3600);
        if (!ok) state.SkipWithError("the package was not built");
    }
    finish(state, v.bytes, peak);
}

void BM_CipherAndZipTool(benchmark::State& state) {
    auto& v = vault();
    const fs::path staged = v.work / "staged";
    const fs::path out = v.work / "tool.zip";
    const long peak = startPeak();
    for (auto _ : state) {
        fs::remove_all(staged);
        // zip adds to an archive that already exists, so an old one must go first.
        fs::remove(out);
        for (const auto& folder : v.folders) {
            fs::create_directories(staged / folder.filename());
            if (!reencryptTree(folder, staged / folder.filename(), platform::toBytes(kDeviceKey), kShareDataKey))
                state.SkipWithError("the cipher failed");
        }
        if (!kestrin::bench::zipToolArchive(staged, out)) state.SkipWithError("zip failed");
    }
    finish(state, v.bytes, peak);
    // Only the staged folders go; tool.zip stays as the input of BM_UnzipToolAndCipher.
    fs::remove_all(staged);
}

void BM_PackageReader(benchmark::State& state) {
    auto& v = vault();
    // The package comes from the writer in the same process, so a filter that selects only this
    // benchmark ends here.
    if (!v.package) return state.SkipWithError("no package: run BM_PackageWriter first");
    const long peak = startPeak();
    for (auto _ : state) {
        bool done = false, ok = false;
        ImportExportUtil(v.services).restoreSharingFromFile(*v.package, kSalt, kAccessKey, nullptr, nullptr,
                                                            [&](bool good, std::optional<std::string>) {
                                                                done = true;
                                                                ok = good;
                                                            });
        platform::MainRunLoop::runUntil([&] { return done; }, 3600);
        if (!ok) state.SkipWithError("the package was not read");
    }
    finish(state, v.bytes, peak);
}

void BM_UnzipToolAndCipher(benchmark::State& state) {
    auto& v = vault();
    const fs::path in = v.work / "tool.zip";
    const fs::path out = v.work / "unzipped";
    if (!fs::exists(in)) return state.SkipWithError("no archive: run BM_CipherAndZipTool first");
    const long peak = startPeak();
    for (auto _ : state) {
        // Each pass needs a fresh extraction, because the step below changes the files in place
        // and they no longer open with the share key afterwards.
        fs::remove_all(out);
        if (!kestrin::bench::unzipToolExtract(in, out)) state.SkipWithError("unzip failed");
        if (!reencryptTree(out, std::nullopt, kShareDataKey, platform::toBytes(kDeviceKey)))
            state.SkipWithError("the cipher failed");
    }
    finish(state, v.bytes, peak);
    fs::remove_all(out);
    // The archive is used up here; another run needs BM_CipherAndZipTool before it.
    fs::remove(in);
}

// Benchmarks run in the order they are registered, so each builder stands before the reader that
// needs its output. Real time is used because the zip tools work in processes of their own, whose
// CPU time this thread's clock would miss.
BENCHMARK(BM_PackageWriter)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_CipherAndZipTool)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PackageReader)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_UnzipToolAndCipher)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The vault, the packages and the device folder go with the fixture.
    bench().reset();
    return 0;
}
