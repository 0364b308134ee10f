#include <unistd.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "crypto/DataKeyFactory.h"
#include "platform/log/DDLog.h"
#include "platform/log/DDLogger.h"
#include "store/ContextObject+Keys.h"
#include "store/NSURL+file_structure.h"
#include "store/OutsideFileBound.h"
#include "store/Vault.h"
#include "tests/store/StoreFilesFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kItemFolder = "i_0B160000-0000-4000-8000-000000000001";

// The lines logged while a case runs.
class LogLines : public platform::DDLogger {
public:
    void logMessage(const platform::DDLogMessage& message) override {
        std::lock_guard lock(mutex_);
        lines_.push_back(message.message);
    }
    bool contains(const std::string& part) {
        platform::DDLog::flushLog();
        std::lock_guard lock(mutex_);
        for (const auto& line : lines_)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// A reader of files that come from outside, given an oversize file where it
// reads; true when it answered anything but a refusal.
struct Reader {
    const char* name;
    // Where the file is, below the store's root.
    fs::path file;
    uint64_t size;
    std::function<bool(const std::shared_ptr<ContextObject>&, const fs::path&)> read;
};

void PrintTo(const Reader& reader, std::ostream* out) { *out << reader.name; }

std::vector<Reader> readers() {
    const fs::path info = fs::path("c_CAT") / kItemFolder / "item-info.plist";
    const fs::path document = fs::path("c_CAT") / kItemFolder / "file";
    const uint64_t plist = OutsideFileBound::kPropertyListBytes + 1;
    const uint64_t data = OutsideFileBound::kDataBytes + 1;
    return {
        {"item information", info, plist,
         [](auto&, const fs::path& at) { return file_structure::readDictCoordinated(at, false).has_value(); }},
        {"item information under coordination", info, plist,
         [](auto&, const fs::path& at) { return file_structure::coordonateReadDict(at).has_value(); }},
        {"document", document, data,
         [](auto&, const fs::path& at) { return file_structure::readDataCoordinated(at, false).has_value(); }},
        {"document under coordination", document, data,
         [](auto&, const fs::path& at) { return file_structure::coordonateReadData(at).has_value(); }},
        {"document decrypted whole", document, data,
         [](auto&, const fs::path& at) {
             return file_structure::unecryptedDataWithDeviceID(at, std::nullopt, *Vault::app()->dataKeys())
                 .has_value();
         }},
        {"key record of another device", fs::path("DataKeys") / "DEV-BIG.plist", plist,
         [](const std::shared_ptr<ContextObject>& store, const fs::path&) {
             Keys::addMissingContextKeyFilesIntoDBWithCompletion(*store, nullptr);
             auto keys = Keys::contextKeys(*store);
             return keys && !keys->empty();
         }},
        {"key record changed in the container", fs::path("DataKeys") / "DEV-BIG.plist", plist,
         [](const std::shared_ptr<ContextObject>& store, const fs::path& at) {
             Keys::addKeyInContextWithURL(store, at);
             auto keys = Keys::contextKeys(*store);
             return keys && !keys->empty();
         }},
    };
}

// Names and sizes of every file below a folder.
std::map<std::string, uintmax_t> filesBelow(const fs::path& folder) {
    std::map<std::string, uintmax_t> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[entry.path().string()] = entry.file_size();
    return files;
}

class OutsideFileReadersTest : public StoreFilesTest, public ::testing::WithParamInterface<Reader> {};

// A file over the bound of its kind is refused before it is read (sparse, so
// reading it would take the whole of its size): the reader answers nothing,
// the log says which file of which item was refused and why, and nothing
// in the store changes.
TEST_P(OutsideFileReadersTest, AFileOverTheBoundOfItsKindIsRefusedUnreadAndSaidSo) {
    const Reader& reader = GetParam();
    unlockWithKeys({{"DEV-A", "A-data-key-0123456789abcdefghijk"}});
    auto store = openStore("Bound");
    const fs::path file = reader.file.begin()->string() == "DataKeys"
                              ? store->dataKeyDirectory() / reader.file.filename()
                              : store->contextRootDirectoryPath() / reader.file;
    fs::create_directories(file.parent_path());
    { std::ofstream(file, std::ios::binary); }
    ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(reader.size)), 0);
    const auto before = filesBelow(store->contextRootDirectoryPath().parent_path());
    auto log = std::make_shared<LogLines>();
    platform::DDLog::addLogger(log);

    EXPECT_FALSE(reader.read(store, file));

    EXPECT_TRUE(log->contains("The file " + file.filename().string() + " of the ")) << "no refusal logged";
    EXPECT_TRUE(log->contains("is too large (" + std::to_string(reader.size) + " bytes"));
    platform::DDLog::removeLogger(log);
    EXPECT_EQ(filesBelow(store->contextRootDirectoryPath().parent_path()), before);
}

INSTANTIATE_TEST_SUITE_P(Readers, OutsideFileReadersTest, ::testing::ValuesIn(readers()));

// The bounded reads themselves: a file within its bound is read whole, one
// over it is refused with an error that names the item and both sizes, and
// a missing file is the system's error, not a refusal.
TEST(OutsideFileBoundReadTest, ReadsWithinTheBoundRefusesOverItAndTellsMissingApart) {
    const fs::path folder = fs::temp_directory_path() / ("outside-bound-" + std::to_string(::getpid())) / kItemFolder;
    fs::create_directories(folder);
    const fs::path small = folder / "item-info.plist";
    std::ofstream(small, std::ios::binary) << "<plist version=\"1.0\"><dict/></plist>";
    platform::Error error;
    EXPECT_TRUE(OutsideFileBound::readPropertyList(small, &error));
    EXPECT_EQ(OutsideFileBound::readData(small, &error, 4), std::nullopt);
    EXPECT_TRUE(OutsideFileBound::isRefusal(error));
    EXPECT_NE(error.localizedDescription().find("of the item 0B160000-0000-4000-8000-000000000001 is too large"),
              std::string::npos)
        << error.localizedDescription();
    EXPECT_NE(error.localizedDescription().find("at most 4)"), std::string::npos);

    // A data file is read as a property list only within the property-list bound.
    const fs::path named = folder / "file";
    { std::ofstream(named, std::ios::binary); }
    ASSERT_EQ(::truncate(named.c_str(), static_cast<off_t>(OutsideFileBound::kPropertyListBytes + 1)), 0);
    EXPECT_FALSE(OutsideFileBound::readPropertyList(named, &error));
    EXPECT_TRUE(OutsideFileBound::isRefusal(error));

    EXPECT_FALSE(OutsideFileBound::readData(folder / "missing", &error));
    EXPECT_FALSE(OutsideFileBound::isRefusal(error));

    // A named pipe in place of a file is an error at once, not a wait for a writer.
    const fs::path pipe = folder / "icon";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(OutsideFileBound::readData(pipe, &error));
    EXPECT_FALSE(OutsideFileBound::isRefusal(error));
    fs::remove_all(folder.parent_path());
}

}  // namespace
}  // namespace kestrin::test
