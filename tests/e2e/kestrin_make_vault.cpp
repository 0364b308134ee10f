// Sets up a device folder (KESTRIN_HOME) as a finished first installation
// would leave it, through the login core: the main passcode 2468 and the
// decoy passcode 1357, both PINs. The scripted runs of kestrin start on it.
//   kestrin_make_vault [--tablet]

#include <cstring>
#include <iostream>
#include <string>

#include "crypto/PasswordTypes.h"
#include "platform/dispatch/MainRunLoop.h"
#include "platform/foundation/DeviceProfile.h"
#include "platform/foundation/NSUserDefaults.h"
#include "store/ContextManagement.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassFake.h"
#include "store/PasswordClassMain.h"

int main(int argc, char** argv) {
    bool tablet = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--tablet") == 0) tablet = true;
        else {
            std::cerr << "Usage: kestrin_make_vault [--tablet]\n";
            return 2;
        }
    }
    platform::MainRunLoop::makeCurrentThreadMain();
    if (tablet) {
        platform::DeviceProfile profile;
        profile.idiom = platform::DeviceProfile::Idiom::Pad;
        profile.screenWidth = 768;
        profile.screenHeight = 1024;
        profile.model = "iPad";
        if (!platform::DeviceProfile::save(profile)) return 1;
        platform::DeviceProfile::reload();
    }
    kestrin::ContextManagement::sharedInstance()->startAllDB();
    const std::string pin = kestrin::PasswordTypes::kFourDigit;
    if (!kestrin::PasswordClass::mainPassword()->setPasswordForTheFirstTime(std::string("2468"), pin, "", "", "", "")) {
        std::cerr << "kestrin_make_vault: the main passcode could not be set up\n";
        return 1;
    }
    if (!kestrin::PasswordClass::fakePassword()->setPasswordForTheFirstTime(std::string("1357"), pin, "", "", "", "")) {
        std::cerr << "kestrin_make_vault: the decoy passcode could not be set up\n";
        return 1;
    }
    const auto defaults = platform::NSUserDefaults::standardUserDefaults();
    // What the end of a first installation writes: no welcome over the door.
    defaults->setBool(true, "isNotFirstLaunch");
    defaults->setBool(true, "welcomeScreenKestrin3");
    defaults->setBool(true, "welcomeScreenWithings");
    return defaults->synchronize() ? 0 : 1;
}
