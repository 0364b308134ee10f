#include "auth/WrongLoginItems.h"

#include "platform/foundation/PropertyList.h"
#include "store/EncFileManagement.h"
#include "tests/auth/BreakInPictures.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using platform::Value;

class WrongLoginItemsTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        WrongLoginItems::resetSharedInstance();
        folder = *EncFileManagement::dirLogWrongLoginAttemps();
    }
    void TearDown() override {
        WrongLoginItems::resetSharedInstance();
        TestDevice::TearDown();
    }
    fs::path file() const { return folder / WrongLoginItems::kFileName; }
    void writeFile(const platform::Bytes& bytes) const { ASSERT_TRUE(platform::NSFileManager::writeAtomically(file(), bytes)); }
    static Value record(const std::string& code, const std::optional<std::string>& photo) {
        Value v;
        v.set(WrongLoginItems::kDateKey, platform::Date::fromTimeIntervalSince1970(1.7e9));
        v.set(WrongLoginItems::kPasswordKey, code);
        v.set(WrongLoginItems::kUUIDKey, "0D7E3C1A-55B2-4C55-9E0A-7E9B2D4A1F00");
        if (photo) v.set(WrongLoginItems::kPhotoKey, *photo);
        return v;
    }
    static platform::Bytes plist(Value::Array list) {
        return platform::PropertyList::write(Value(std::move(list)), platform::PropertyList::Format::XML);
    }

    fs::path folder;
};

TEST_F(WrongLoginItemsTest, ADamagedRecordFileIsKeptAsideAndTheListStartsEmpty) {
    const std::vector<std::pair<const char*, platform::Bytes>> damaged = {
        {"not a property list", platform::Bytes{'<', 'x', 0x01, 0xFF}},
        {"a dictionary, not a list", platform::PropertyList::write(Value(Value::Dictionary{}), platform::PropertyList::Format::XML)},
    };
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        WrongLoginItems::resetSharedInstance();
        for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
        writeFile(bytes);
        auto items = WrongLoginItems::sharedInstance();
        EXPECT_EQ(items->count(), 0u);
        EXPECT_FALSE(fs::exists(file()));
        ASSERT_TRUE(fs::exists(folder / (std::string(WrongLoginItems::kFileName) + ".damaged")));
        EXPECT_EQ(platform::NSFileManager::contentsAtPath(folder / (std::string(WrongLoginItems::kFileName) + ".damaged")),
                  bytes);
        // The next record writes a new file; the damaged one stays.
        EXPECT_TRUE(items->addWrongLoginWithPassword(std::string("1111"), std::nullopt, std::nullopt));
        EXPECT_TRUE(fs::exists(file()));
        EXPECT_TRUE(fs::exists(folder / (std::string(WrongLoginItems::kFileName) + ".damaged")));
    }
}

TEST_F(WrongLoginItemsTest, RecordsOfTheWrongFormAreSkippedAndPhotoNamesMustBeUUIDs) {
    const fs::path outside = folder.parent_path() / "x";
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(outside, platform::Bytes{7}));
    Value wrongDate = record("2222", std::string(""));
    wrongDate.set(WrongLoginItems::kDateKey, std::string("yesterday"));
    Value wrongCode = record("3333", std::string(""));
    wrongCode.set(WrongLoginItems::kPasswordKey, static_cast<long long>(3333));
    writeFile(plist({record("1111", std::string("../x")), wrongDate, wrongCode, Value(std::string("stray")),
                     record("4444", std::string("0D7E3C1A-55B2-4C55-9E0A-7E9B2D4A1F00"))}));

    auto items = WrongLoginItems::sharedInstance();
    ASSERT_EQ(items->count(), 2u);
    const Value hostile = items->arrayofWrongLogins()[0];
    EXPECT_EQ(hostile[WrongLoginItems::kPasswordKey].stringOr(), "1111");
    EXPECT_EQ(WrongLoginItems::photoPathForItem(hostile), std::nullopt);
    EXPECT_EQ(WrongLoginItems::thumbnailPathForItem(hostile), std::nullopt);
    EXPECT_EQ(WrongLoginItems::photoPathForItem(items->arrayofWrongLogins()[1]),
              folder / "0D7E3C1A-55B2-4C55-9E0A-7E9B2D4A1F00");
    // Deleting the hostile record never reaches the file it names.
    EXPECT_TRUE(items->deleteItem(hostile));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_EQ(items->count(), 1u);
}

TEST_F(WrongLoginItemsTest, DeletingRemovesTheRecordsPhotosAndStrayFiles) {
    auto items = WrongLoginItems::sharedInstance();
    EXPECT_FALSE(items->addWrongLoginWithPassword(std::nullopt, std::nullopt, std::nullopt));
    ASSERT_TRUE(items->addWrongLoginWithPassword(std::string("1111"), platform::Date::now(),
                                                 coloredJPEG(platform::UIColor::blueColor())));
    ASSERT_TRUE(items->addWrongLoginWithPassword(std::string("2222"), platform::Date::now(), std::nullopt));
    const Value withPhoto = items->arrayofWrongLogins()[0];
    const auto photo = WrongLoginItems::photoPathForItem(withPhoto);
    ASSERT_TRUE(photo && fs::exists(*photo));
    EXPECT_EQ(WrongLoginItems::formatedCodeStringForItem(withPhoto), "Code : 1111");

    // A record without a photo removes no file.
    EXPECT_TRUE(items->deleteItem(items->arrayofWrongLogins()[1]));
    EXPECT_TRUE(fs::exists(*photo));
    EXPECT_TRUE(items->deleteItem(withPhoto));
    EXPECT_FALSE(fs::exists(*photo));
    EXPECT_FALSE(fs::exists(*WrongLoginItems::thumbnailPathForItem(withPhoto)));

    ASSERT_TRUE(platform::NSFileManager::writeAtomically(folder / "stray", platform::Bytes{1}));
    EXPECT_TRUE(items->deleteAllItems());
    EXPECT_FALSE(fs::exists(folder / "stray"));
    WrongLoginItems::resetSharedInstance();
    EXPECT_EQ(WrongLoginItems::sharedInstance()->count(), 0u);
    EXPECT_TRUE(fs::exists(file()));
}

}  // namespace
}  // namespace kestrin::test
