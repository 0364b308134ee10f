// Opening an existing database only: never created, never written when it
// is not whole.
#include <fstream>
#include <iterator>

#include "platform/coredata/CoreDataErrors.h"
#include "platform/coredata/NSPersistentStoreCoordinator.h"
#include "tests/platform/coredata/CoreDataTestSupport.h"

namespace kestrin::test {
namespace {

// Tries stores opened with the existing-file-only option against files prepared byte by byte.
// healthyDatabase() makes the sound file through a normal stack, write() replaces it, and
// content() shows whether an attempt to open changed it.
class ExistingStoreFileTest : public CoreDataTest {
protected:
    static platform::Value existingOnly() {
        platform::Value options = storeOptions();
        options.set(platform::NSPersistentStoreExistingFileOnlyOption, true);
        return options;
    }

    bool openExisting(platform::Error* error) {
        // The coordinator lives only for this call, so it is gone before a test reads or replaces
        // the file.
        platform::NSPersistentStoreCoordinator coordinator(makeLibraryModel());
        return coordinator.addPersistentStoreWithType(platform::NSSQLiteStoreType, "", storePath(), existingOnly(),
                                                      error);
    }

    std::string content() const {
        // A file that cannot be opened reads as an empty string, so absence has to be checked
        // separately with exists().
        std::ifstream in(storePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void write(const std::string& bytes) const { std::ofstream(storePath(), std::ios::binary) << bytes; }

    // A whole database with some rows, as bytes.
    std::string healthyDatabase() {
        {
            // The stack ends with this scope, before content() reads the bytes.
            auto s = openStack(storePath(), makeLibraryModel());
            for (int i = 0; i < 200; ++i) {
                auto a = s.context->insertNewObjectForEntityForName("Author");
                // 200 names of 200 characters make 40,000 bytes, well over the 16384 that the
                // damage test asks for.
                a->setValue(std::string(200, static_cast<char>('a' + i % 26)), "name");
            }
            platform::Error error;
            EXPECT_TRUE(s.context->save(&error)) << error.localizedDescription();
        }
        return content();
    }
};

TEST_F(ExistingStoreFileTest, AWholeDatabaseOpensAndAMissingOneIsNotCreated) {
    platform::Error error;
    EXPECT_FALSE(openExisting(&error));
    EXPECT_FALSE(std::filesystem::exists(storePath()));
    healthyDatabase();
    EXPECT_TRUE(openExisting(&error)) << error.localizedDescription();
}

TEST_F(ExistingStoreFileTest, ADamagedFileIsRefusedAndLeftAsItIs) {
    const std::string healthy = healthyDatabase();
    // Makes half of the file more than 8192 bytes, so "cut" keeps far more than the 100-byte
    // SQLite header of the case before it.
    ASSERT_GT(healthy.size(), 16384u);
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"junk", std::string(3000, 'x')},
        {"header only", healthy.substr(0, 100)},
        {"cut", healthy.substr(0, healthy.size() / 2)},
    };
    for (const auto& [name, bytes] : cases) {
        write(bytes);
        platform::Error error;
        EXPECT_FALSE(openExisting(&error)) << name;
        EXPECT_EQ(error.domain, platform::NSCocoaErrorDomain) << name;
        EXPECT_EQ(error.code, platform::NSFileReadCorruptFileError) << name << ": " << error.localizedDescription();
        EXPECT_EQ(content(), bytes) << name;
        // A leftover rollback journal would show that a write had been started.
        EXPECT_FALSE(std::filesystem::exists(storePath().string() + "-journal")) << name;
    }
}

}  // namespace
}  // namespace kestrin::test
