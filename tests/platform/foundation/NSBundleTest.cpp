/*
 * Checks the reading of string tables, the lookup of bundle keys, files and translations, and the
 * device profile. The bundle test writes its own resource folder and points NSBundle at it, while
 * another reads what the app ships with. Both the resource path and the profile are reached
 * through static calls, so the tests have to set, reset or reload them explicitly.
 */
#include "platform/foundation/NSBundle.h"

#include <gtest/gtest.h>

#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StringsFile.h"
#include "tests/support/TestDevice.h"

using platform::NSBundle;

namespace {

TEST(StringsFile, ReadsEntriesCommentsAndEscapes) {
    const auto table = platform::StringsFile::parse(
        "/* comment */\n\"OK\" = \"D'accord\";\n// line comment\n"
        "\"Define secret questions\"=\"Questions\\n\\\"secr\\u00E8tes\\\"\";\n");
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table.at("OK"), "D'accord");
    EXPECT_EQ(table.at("Define secret questions"), "Questions\n\"secr\xC3\xA8tes\"");
}

TEST(StringsFile, AMalformedEntryKeepsTheOnesBefore) {
    // The second entry lacks its semicolon, so reading ends there: "a" is kept, and "c" is not
    // reached although it is well formed.
    const auto table = platform::StringsFile::parse("\"a\" = \"1\";\n\"b\" = \"2\"\n\"c\" = \"3\";");
    EXPECT_EQ(table.size(), 1u);
    EXPECT_TRUE(platform::StringsFile::parse("\"unterminated").empty());
    EXPECT_TRUE(platform::StringsFile::parse("\"a\" = \"\\u12\";").empty());
}

class NSBundleTest : public kestrin::test::TestDevice {
protected:
    void TearDown() override {
        // The path is static, so without this the next test would look into a folder of this one.
        NSBundle::setResourcePath({});
        TestDevice::TearDown();
    }
};

TEST_F(NSBundleTest, InfoKeysResourcesAndTheStringTable) {
    const auto folder = root() / "resources";
    ASSERT_TRUE(platform::NSFileManager::createDirectoryAtPath(folder));
    platform::Value info;
    info.set("CFBundleIdentifier", "com.example.test");
    info.set("CFBundleShortVersionString", "9.9");
    ASSERT_TRUE(platform::PropertyList::writeFile(info, folder / "Info.plist", platform::PropertyList::Format::XML));
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(folder / "Localizable.strings",
                                                         platform::toBytes("\"ON\" = \"MARCHE\";")));
    // Set once both files are written and before the bundle is asked for anything.
    NSBundle::setResourcePath(folder);

    auto& bundle = NSBundle::mainBundle();
    EXPECT_EQ(bundle.bundleIdentifier(), "com.example.test");
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleShortVersionString"), platform::Value("9.9"));
    EXPECT_TRUE(bundle.objectForInfoDictionaryKey("missing").isNull());
    EXPECT_EQ(bundle.pathForResource("Info", "plist"), folder / "Info.plist");
    EXPECT_FALSE(bundle.pathForResource("missing", "plist"));
    // This path would lead to the Info.plist that exists, so it is refused for leaving the folder,
    // not because the file is missing.
    EXPECT_FALSE(bundle.pathForResource("../resources/Info", "plist"));
    EXPECT_EQ(platform::NSLocalizedString("ON"), "MARCHE");
    // A key without a translation comes back as it is.
    EXPECT_EQ(platform::NSLocalizedString("Not translated"), "Not translated");
}

TEST_F(NSBundleTest, TheAppsOwnResourcesLoad) {
    EXPECT_EQ(NSBundle::mainBundle().bundleIdentifier(), "com.tarsell.kestrin");
    EXPECT_EQ(platform::NSLocalizedString("OK"), "OK");
}

class DeviceProfileTest : public kestrin::test::TestDevice {};

TEST_F(DeviceProfileTest, DefaultsThenTheDeviceFoldersProfile) {
    // Nothing has been saved in this test yet, so this is the default.
    EXPECT_EQ(platform::DeviceProfile::current().idiom, platform::DeviceProfile::Idiom::Phone);
    platform::DeviceProfile pad;
    pad.idiom = platform::DeviceProfile::Idiom::Pad;
    pad.machine = "iPad5,1";
    pad.screenWidth = 768;
    pad.screenHeight = 1024;
    ASSERT_TRUE(platform::DeviceProfile::save(pad));
    // Makes current() take up the profile that was just saved.
    platform::DeviceProfile::reload();
    EXPECT_EQ(platform::DeviceProfile::current().idiom, platform::DeviceProfile::Idiom::Pad);
    EXPECT_EQ(platform::DeviceProfile::current().machine, "iPad5,1");
    EXPECT_EQ(platform::DeviceProfile::current().screenWidth, 768);
}

}  // namespace
