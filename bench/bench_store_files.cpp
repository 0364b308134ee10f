// The store's file I/O: a large document encrypted into the store tree and
// decrypted out of it, with the peak memory it costs (measured first, before
// other work leaves freed memory behind), and item info files written and
// read back.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchDeviceFolder.h"
#include "bench/BenchMemory.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/SecureBytes.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"
#include "store/FIELD_VALUE.h"
#include "store/ITEM+File_Representation.h"
#include "store/ITEM.h"
#include "store/NSURL+file_structure.h"
#include "store/Vault.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrin;

// Two benchmarks share one device folder and one store, built by the first call to device() and
// kept until the program ends. The constructor hands the vault a single data key under kDevice,
// and the encrypting and decrypting calls name that same device. The document benchmark sends one
// file through both directions and samples resident memory around them. The item benchmark turns
// objects into dictionaries, writes them and builds new objects from what it reads. Benchmarks run
// in registration order, so the document one has to stay registered first for its memory figures.
constexpr const char* kDevice = "BENCH-DEVICE";
constexpr const char* kDataKey = "Bench-data-key-0123456789abcdefg";

using bench::currentResidentKiB;
using bench::peakResidentSinceResetKiB;
using bench::resetPeakResident;

// A device folder of its own, removed when the program ends.
struct BenchDevice : bench::BenchDeviceFolder {
    std::shared_ptr<ContextObject> store;

    BenchDevice() : BenchDeviceFolder("") {
        auto keys = std::make_shared<DataKeyFactory::KeyMap>();
        keys->emplace(kDevice, SecureBytes::fromString(kDataKey));
        Vault::app()->dataKeys()->setAvailableKeys(keys);
        store = ContextObject::contextWithName("Bench");
        store->regenerateAllContextPath();
        ContextManagement::sharedInstance()->managedObjectContextForType(store, nullptr);
    }
    // The base class is destroyed after this body, so the store reference and the registry are let
    // go before the folder's own clean-up.
    ~BenchDevice() {
        store.reset();
        ContextManagement::resetSharedInstance();
    }
};

BenchDevice& device() {
    static BenchDevice instance;
    return instance;
}

// A clear document of `size` bytes written chunk by chunk, never held whole.
void writeDocument(const fs::path& path, size_t size) {
    std::vector<char> chunk(1 << 20);
    // The pattern repeats after 256 bytes and holds each byte value once per repeat, since 131 is
    // odd: it starts 17, 148, 23 (279 - 256).
    for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 131 + 17);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The last write is cut to what remains: 2.5 MiB goes out as 1, 1 and 0.5 MiB. A size of 0
    // leaves an empty file.
    for (size_t written = 0; written < size; written += chunk.size())
        out.write(chunk.data(), static_cast<std::streamsize>(std::min(chunk.size(), size - written)));
}

// The new item and its four fields stay in `context` until the caller deletes them. The device
// stored in ENCRYPT_DEVICE must be the one used to encrypt the name and the values. Index 7 gives
// "ITEM-7" with order 7 and a creation time of 1500000007.
std::shared_ptr<ITEM> makeItem(platform::NSManagedObjectContext& context, int index) {
    auto files = Vault::app()->files();
    auto item = std::dynamic_pointer_cast<ITEM>(context.insertNewObjectForEntityForName(ITEM::kEntityName));
    const std::string id = "ITEM-" + std::to_string(index);
    item->setITEM_ID(id);
    item->setCAT_NAME(std::string("CAT-BENCH"));
    item->setENCRYPT_DEVICE(std::string(kDevice));
    item->setENC_ITEM_NAME(files->encryptStringForDeviceRef("Item number " + std::to_string(index), kDevice));
    item->setSTATUS(1);
    item->setORDER(index);
    item->setCREATED_DATE(platform::Date::fromTimeIntervalSince1970(1500000000 + index));
    for (const char* name : {"login", "password", "url", "notes"}) {
        auto field =
            std::dynamic_pointer_cast<FIELD_VALUE>(context.insertNewObjectForEntityForName(FIELD_VALUE::kEntityName));
        field->setFIELD_NAME(std::string(name));
        field->setENC_STRING_CONTENT(files->encryptStringForDeviceRef(std::string(name) + " value of " + id, kDevice));
        item->addFIELD_VALUESObject(field);
    }
    return item;
}

// A 256 MiB document moved into the store encrypted, then decrypted into a
// preview copy, both streaming: the peak memory stays near the cipher's
// chunks, not the document's size.
void BM_LargeDocument(benchmark::State& state) {
    auto& bench = device();
    // The argument is in MiB: 256 << 20 is 268,435,456 bytes.
    const size_t size = static_cast<size_t>(state.range(0)) << 20;
    const fs::path source = bench.root / "import.bin";
    const fs::path stored = *file_structure::URLForItem("ITEM-BIG", "CAT-BENCH", 3, *bench.store);
    const fs::path preview = bench.root / "preview.bin";
    file_structure::createParentDirIfNecessary(stored);
    long peakGrowth = 0;
    bool resettable = false;

    for (auto _ : state) {
        state.PauseTiming();
        // Each round writes its own source, so it does not rely on the last move having left one
        // behind.
        writeDocument(source, size);
        // A preview left from the round before could otherwise pass the size check below.
        fs::remove(preview);
        const long before = currentResidentKiB();
        resettable = resetPeakResident();
        const long peakBefore = peakResidentSinceResetKiB();
        state.ResumeTiming();

        bool moved = false;
        // The outcome comes through the callback; the round counts as failed unless success has
        // been reported by the time of the check.
        file_structure::moveAndEncryptFile(stored, source, std::string(kDevice), *Vault::app()->dataKeys(),
                                           [&](bool ok) { moved = ok; });
        bool decrypted = file_structure::copyFileInClearAtURL(stored, preview, std::string(kDevice),
                                                              *Vault::app()->dataKeys());

        state.PauseTiming();
        const long peak = peakResidentSinceResetKiB();
        // After a reset the peak is compared with the memory in use just before it: 20,000 KiB
        // rising to 24,000 gives 4,000. Without a reset the old peak is the baseline, so only
        // growth beyond it shows. The largest round is kept.
        peakGrowth = std::max(peakGrowth, peak - (resettable ? before : peakBefore));
        // The size is read last because file_size throws when the file is missing, and the two
        // flags stop the test before that.
        if (!moved || !decrypted || fs::file_size(preview) != size)
            state.SkipWithError("the document did not round-trip");
        state.ResumeTiming();
    }
    // Twice the size, as each round encrypts the document once and decrypts it once.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size * 2));
    state.counters["document_MiB"] = static_cast<double>(state.range(0));
    state.counters["peak_growth_KiB"] = static_cast<double>(peakGrowth);
    state.counters["peak_reset"] = resettable ? 1 : 0;
    fs::remove(preview);
}
BENCHMARK(BM_LargeDocument)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(2);

// 1,000 items: each form written as "item-info.plist" in its folder of the
// store tree, then every file read back into a new item.
void BM_ItemInfoFiles(benchmark::State& state) {
    auto& bench = device();
    auto context = bench.store->moc();
    constexpr int kItems = 1000;
    std::vector<std::shared_ptr<ITEM>> items;
    for (int i = 0; i < kItems; ++i) items.push_back(makeItem(*context, i));
    std::vector<fs::path> urls;
    // urls[i] belongs to items[i]; the ids are built the same way as in makeItem, and the loops
    // below rely on the shared index.
    for (int i = 0; i < kItems; ++i)
        urls.push_back(*file_structure::URLForItem("ITEM-" + std::to_string(i), "CAT-BENCH", 1, *bench.store));

    for (auto _ : state) {
        for (int i = 0; i < kItems; ++i)
            bench.store->writeDictionnary(File_Representation::toDictionary(*items[i]), urls[i], nullptr);
        int read = 0;
        for (int i = 0; i < kItems; ++i) {
            auto form = file_structure::readDictCoordinated(urls[i], false);
            auto copy = File_Representation::createITEMFromDictionary(*form, context, "CAT-BENCH");
            read += copy ? 1 : 0;
            // Deleting each copy keeps the context from growing by 1,000 items a round, which
            // would slow the later rounds.
            context->deleteObject(copy);
        }
        if (read != kItems) state.SkipWithError("an info file did not read back");
    }
    // A write and a read count separately, so three rounds give 6,000.
    state.SetItemsProcessed(state.iterations() * kItems * 2);
    state.counters["items"] = kItems;
    // The device outlives this function, so the items are taken out of its context here.
    for (auto& item : items) context->deleteObject(item);
}
BENCHMARK(BM_ItemInfoFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
