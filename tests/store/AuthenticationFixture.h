#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "crypto/CoreSingletons.h"
#include "crypto/CryptoHelper.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/MasterKeyManagement.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "store/AuthenticationManagement.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/ContextObjectFactory.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassCategory.h"
#include "store/PasswordClassFake.h"
#include "store/PasswordClassMain.h"
#include "store/Vault.h"
#include "tests/support/MainQueueFixture.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {

// A fresh device whose four local stores are open (as at launch), with the
// vault locked, no passcode set up and no error report recorded. Whatever a
// test injects (key-file writer, rename fault, environment, current category)
// is removed at the end.
class AuthenticationTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        prepareMainQueue();
        resetState();
        ContextManagement::sharedInstance()->startAllDB();
        ASSERT_TRUE(ContextManagement::sharedInstance()->availableDefaultContext());
        ASSERT_TRUE(ContextManagement::sharedInstance()->availableFakeContext());
    }
    void TearDown() override {
        AuthenticationManagement::logOut();
        Vault::app()->dataKeys()->setKeyFileWriter(nullptr);
        platform::NSFileManager::setFaultBeforeRename(nullptr);
        PasswordClassMain::setEnvironment(nullptr);
        PasswordClassCategory::setCurrentCategoryProvider(nullptr);
        resetState();
        cleanUpMainQueue();
        TestDevice::TearDown();
    }

    static void resetState() {
        CoreSingletons::resetForTesting();
        Vault::app()->masterKeys()->unloadMasterKeyFromMemory();
        Vault::app()->dataKeys()->removeDataKeyFromMemory();
        Vault::app()->authentication()->setKeyFilePath(std::nullopt);
        Vault::app()->authentication()->setIsLoggued(false);
        ErrorManagement::setPresenter(nullptr);
        ErrorManagement::clearRecordedReports();
    }

    static std::shared_ptr<ContextManagement> registry() { return ContextManagement::sharedInstance(); }

    // First set-up of the main passcode with two questions.
    static bool setUpMain(const std::string& passcode, const std::string& type) {
        return PasswordClass::mainPassword()->setPasswordForTheFirstTime(passcode, type, "First pet?", "Rex",
                                                                         "Town of birth?", "Lyon");
    }

    static std::optional<std::string> fileContent(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The context words of the recorded critical errors, oldest first.
    static std::vector<std::string> reportedContexts() {
        std::vector<std::string> contexts;
        for (const auto& report : ErrorManagement::recordedReports())
            contexts.push_back(report.kind == ErrorManagement::Kind::CriticalErrorMessage ? report.message
                                                                                          : report.context);
        return contexts;
    }

    // The store master key a store of this device derives from the passcode.
    static SecureBytes storeKey(const std::string& passcode, int iterations) {
        return Vault::app()->cipher()->hmaSH1Salt(CryptoHelper::getDeviceID(), iterations, passcode);
    }

    // How many times a notification is posted while the counter lives.
    struct Counter {
        explicit Counter(const std::string& name)
            : token(platform::NSNotificationCenter::defaultCenter().addObserverForName(
                  name, nullptr, [this](const platform::NSNotification&) { ++count; })) {}
        int count = 0;
        std::shared_ptr<platform::NotificationObserver> token;
    };
};

}  // namespace kestrin::test
