#include <memory>
#include <string>

#include "crypto/PasswordTypes.h"
#include "store/AuthenticationManagement.h"
#include "tests/shell/DoorAppFixture.h"
#include "ui/auth/LoginDigitViewController.h"
#include "ui/auth/LoginLongPasswordViewController.h"
#include "ui/auth/LoginPatternViewController.h"
#include "ui/auth/tripin/LoginTripinViewController.h"

namespace kestrin::test {
namespace {

// A vault whose main passcode is of the type the test names: the door shows
// that type's login screen, also after a damage of the user defaults, and a
// stored type it does not know opens the long password screen.
class DoorPasscodeTypeTest : public DoorAppTest, public ::testing::WithParamInterface<const char*> {
protected:
    static constexpr const char* kLongPasscode = "correct horse battery";

    void setUpMainVault() override {
        const std::string type = GetParam();
        const std::string code = type == PasswordTypes::kFourDigit ? std::string(kPasscode) : std::string(kLongPasscode);
        ASSERT_TRUE(PasswordClass::mainPassword()->setPasswordForTheFirstTime(code, type, "", "", "", ""));
    }
    void expectLoginScreenOfTheStoredType() {
        const std::string type = GetParam();
        const auto login = door->loginController();
        ASSERT_TRUE(login) << type;
        if (type == PasswordTypes::kFourDigit) {
            EXPECT_TRUE(std::dynamic_pointer_cast<LoginDigitViewController>(login));
        } else if (type == PasswordTypes::kTriPin) {
            EXPECT_TRUE(std::dynamic_pointer_cast<LoginTripinViewController>(login));
        } else if (type == PasswordTypes::kPatternLock) {
            EXPECT_TRUE(std::dynamic_pointer_cast<LoginPatternViewController>(login));
        } else {
            EXPECT_TRUE(std::dynamic_pointer_cast<LoginLongPasswordViewController>(login)) << type;
        }
    }
};

TEST_P(DoorPasscodeTypeTest, TheDoorShowsTheLoginScreenOfTheStoredType) {
    launch();
    expectLoginScreenOfTheStoredType();
    const std::string type = GetParam();
    picture("door-" + (type.empty() ? std::string("unknown") : type) + ".png");
}

// A damaged user-defaults file loses the finished installation and the
// passcode type with it: the vault in place is still no first launch, and the
// door opens on the login screen of the type kept beside the key files.
TEST_P(DoorPasscodeTypeTest, ADamagedDefaultsFileStillShowsTheLoginScreenOfTheStoredType) {
    damageUserDefaultsFile();
    launch();
    EXPECT_FALSE(door->isPerformingFirstInstallation());
    EXPECT_FALSE(door->firstInstallationController()) << screenText();
    expectLoginScreenOfTheStoredType();
}

INSTANTIATE_TEST_SUITE_P(StoredTypes, DoorPasscodeTypeTest,
                         ::testing::Values(PasswordTypes::kFourDigit, PasswordTypes::kTriPin,
                                           PasswordTypes::kPatternLock, PasswordTypes::kLongPassword,
                                           "WheelController", "SomethingElse"));

// The long password typed on the door opens it; a wrong one keeps it closed.
class DoorLongPasswordTest : public DoorAppTest {
protected:
    void setUpMainVault() override {
        ASSERT_TRUE(PasswordClass::mainPassword()->setPasswordForTheFirstTime(
            std::string("correct horse battery"), std::string(PasswordTypes::kLongPassword), "", "", "", ""));
    }
    void submit(const std::string& text) {
        run("type " + text);
        auto screen = std::dynamic_pointer_cast<LoginLongPasswordViewController>(door->loginController());
        ASSERT_TRUE(screen);
        screen->passwordValidated();
        settle(1);
        settle(1);
    }
};

TEST_F(DoorLongPasswordTest, AWrongPasswordThenTheRightOneOpensTheDoor) {
    launch();
    submit("wrong horse");
    EXPECT_TRUE(door->isLocked());
    submit("correct horse battery");
    EXPECT_FALSE(door->isLocked()) << screenText();
    EXPECT_TRUE(AuthenticationManagement::isAuthenticated());
}

}  // namespace
}  // namespace kestrin::test
