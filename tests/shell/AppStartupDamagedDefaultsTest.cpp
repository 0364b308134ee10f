// A relaunch after the user-defaults file was damaged on disk: the device
// identity does not change, so the right passcode still opens the vault.

#include <algorithm>
#include <functional>

#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/PropertyList.h"
#include "shell/AppStartup.h"
#include "tests/store/AuthenticationFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// The start-ups are checked against this code after each kind of damage, next to one wrong code.
const char* const kPasscode = "2468";

// One way of spoiling the defaults file: apply gets the intact bytes and returns those to be
// written in their place. The name becomes the test's suffix.
struct Damage {
    const char* name;
    std::function<platform::Bytes(platform::Bytes)> apply;
};

class AppStartupDamagedDefaults : public AuthenticationTest, public ::testing::WithParamInterface<Damage> {
protected:
    // The damage handler is static and would outlast the test, so it is cleared before the base
    // fixture is taken down.
    void TearDown() override {
        platform::NSUserDefaults::setDamageHandler(nullptr);
        AuthenticationTest::TearDown();
    }

    static fs::path defaultsFile() {
        return platform::DeviceFolder::preferences() / (platform::NSBundle::mainBundle().bundleIdentifier() + ".plist");
    }

    // The process ends and starts again: every shared instance reads the disk anew.
    static void relaunch() {
        // The order matters: the session and the shared defaults are dropped first, so that the
        // start-up reads the file from disk and not the values still in memory.
        AuthenticationManagement::logOut();
        resetState();
        platform::NSUserDefaults::resetSharedInstances();
        AppStartup::startKestrinComponents();
    }
};

TEST_P(AppStartupDamagedDefaults, TheRightPasscodeStillOpensAndTheFileIsKeptAside) {
    ASSERT_TRUE(setUpMain(kPasscode, "FourDigitController"));
    // Taken before the damage, as the value that both later starts have to give back.
    const std::string deviceID = CryptoHelper::getDeviceID();
    ASSERT_TRUE(AuthenticationManagement::authenticateWithMainPassword(std::string(kPasscode)));

    const platform::Bytes damaged = GetParam().apply(*platform::NSFileManager::contentsAtPath(defaultsFile()));
    ASSERT_TRUE(platform::NSFileManager::writeAtomically(defaultsFile(), damaged));
    relaunch();

    // Differs from the right code in its last digit only; it shows that the recovered vault still
    // checks the code and does not simply open.
    EXPECT_FALSE(AuthenticationManagement::authenticateWithMainPassword(std::string("2469")));
    EXPECT_TRUE(AuthenticationManagement::authenticateWithMainPassword(std::string(kPasscode)));
    EXPECT_EQ(CryptoHelper::getDeviceID(), deviceID);
    // The damaged file is kept as it was, and the user is told where.
    const fs::path aside = defaultsFile().string() + ".damaged";
    // A missing file does not compare equal to an empty one, so the Empty case also needs the file
    // to have been set aside.
    EXPECT_EQ(platform::NSFileManager::contentsAtPath(aside), damaged);
    const auto contexts = reportedContexts();
    EXPECT_EQ(std::count(contexts.begin(), contexts.end(), AppStartup::kDamagedUserDefaultsContext), 1);

    // The identity was written back: the next launch needs no recovery.
    relaunch();
    // Read from the defaults directly and not through getDeviceID(), to show that the value itself
    // is stored again.
    EXPECT_EQ(platform::NSUserDefaults::standardUserDefaults()->stringForKey(CryptoHelper::kDeviceUUIDKey), deviceID);
    EXPECT_TRUE(AuthenticationManagement::authenticateWithMainPassword(std::string(kPasscode)));
    EXPECT_TRUE(reportedContexts().empty());
}

// Builds a list that still has its structure but holds a U+0000 character. The text is one é, in
// UTF-8 C3 A9, which the binary format stores as the UTF-16 unit 00 E9; zeroing those two bytes
// changes the character and leaves all lengths alone. The search has to find the pair, as fill_n
// writes wherever it points. The original bytes are not used.
platform::Bytes withZeroedText(const platform::Bytes&) {
    platform::Value root;
    root.set(CryptoHelper::kDeviceUUIDKey, "\xC3\xA9");
    platform::Bytes bytes = platform::PropertyList::write(root, platform::PropertyList::Format::Binary);
    const platform::Bytes e{0x00, 0xE9};
    std::fill_n(std::search(bytes.begin(), bytes.end(), e.begin(), e.end()), 2, 0);
    return bytes;
}

// FlippedByte changes a single bit and needs a file of at least 20 bytes. Cut keeps the first
// half, so 301 bytes become 150.
INSTANTIATE_TEST_SUITE_P(
    Damages, AppStartupDamagedDefaults,
    ::testing::Values(
        Damage{"FlippedByte", [](platform::Bytes b) { b[b.size() - 20] ^= 0x40; return b; }},
        Damage{"Cut", [](platform::Bytes b) { b.resize(b.size() / 2); return b; }},
        Damage{"Empty", [](platform::Bytes) { return platform::Bytes{}; }},
        Damage{"Junk", [](platform::Bytes) { return platform::toBytes("PK\x03\x04 not a property list"); }},
        Damage{"TextHoldingUPlus0000", withZeroedText}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrin::test
