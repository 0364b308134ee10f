/*
 * Supplies a fake remote store with its kind, and a fixture that runs installer operations to
 * their end and returns what they reported. A test calls fetch() or finish(); the recorded
 * callbacks fill a Run, and the call waits until the completion has set its success. The kind
 * makes the stores and passes its log and answer on to them, so one setting on the kind decides
 * how a later synchronisation ends. That setting has to be made before the store is created.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "crypto/CryptoHelper.h"
#include "crypto/NSMutableData+Crypto.h"
#include "platform/dispatch/NSThread.h"
#include "platform/foundation/PropertyList.h"
#include "shell/ContextInstallerManager.h"
#include "tests/shell/FakeShellServices.h"
#include "tests/support/KeyRecordFile.h"
#include "store/ContextKey.h"
#include "store/ContextObject+Keys.h"
#include "tests/store/AuthenticationFixture.h"
#include "tests/store/RecordingRemoteStore.h"

namespace kestrin::test {

// A remote store whose full synchronisation reports 0, 0.5 and 1 and then
// the answer the test set.
class ProgressingRemoteStore : public RecordingContextObject {
public:
    bool syncAnswer = true;
    void startFullSynchronizationWithHandler(const ProgressHandler& handler, const SyncCompletion& completion) override {
        // All steps and the answer are delivered inside this call, on the caller's thread. The
        // progress handler may be empty and is then skipped; the completion is called without a
        // check.
        for (double step : {0.0, 0.5, 1.0})
            if (handler) handler(step);
        if (syncAnswer) return completion(true, std::nullopt);
        completion(false, platform::Error::withDescription("TestDomain", 7, "The server is unreachable"));
    }
};

class ProgressingKind : public RecordingKind {
public:
    using RecordingKind::RecordingKind;
    bool syncAnswer = true;
    std::shared_ptr<ContextObject> contextWithName(const std::string& name) const override {
        auto store = std::make_shared<ProgressingRemoteStore>();
        store->log = log;
        // A copy: changing the answer on the kind later does not reach a store that already
        // exists. The log above is shared instead, so the stores of one kind write into the same
        // log.
        store->syncAnswer = syncAnswer;
        // This method is const, so shared_from_this() gives a pointer to const, while the store
        // wants a changeable kind. The kind must be owned by a shared_ptr, as with make_shared;
        // otherwise shared_from_this() throws.
        store->kind = std::const_pointer_cast<RemoteContextKind>(shared_from_this());
        store->initInfoWithName(name);
        return store;
    }
    std::shared_ptr<RemoteLog> log = std::make_shared<RemoteLog>();
};

// A fresh device with its local stores open, no passcode yet, and a
// thumbnail drawing that reports 0, 0.5 and 1 (counted) and answers YES.
class InstallerTest : public AuthenticationTest {
protected:
    static constexpr const char* kPasscode = "2468";
    static constexpr const char* kType = "FourDigitController";

    void SetUp() override {
        AuthenticationTest::SetUp();
        // Filled in before the installer is built on these services. One run reports three steps
        // but raises the counter by one.
        services->slots.generateMissingThumbnails = [this](std::function<void(double)> progress,
                                                           std::function<void(bool)> completion) {
            ++thumbnailRuns;
            for (double step : {0.0, 0.5, 1.0}) progress(step);
            completion(true);
        };
        installer = std::make_shared<ContextInstallerManager>(services);
    }
    void TearDown() override {
        // Released first, while the stores opened by the base fixture are still there.
        installer.reset();
        AuthenticationTest::TearDown();
    }

    // The outcome of an installer operation, gathered on the main queue.
    struct Run {
        std::vector<float> progress;
        // Empty until the completion has run. The waits below look for a value and not for true,
        // so a failed operation ends them as well.
        std::optional<bool> success;
        std::optional<InstallResult> result;
        // Starts true and is combined with each callback, so a single one off the main thread
        // leaves it false for good.
        bool everythingOnMain = true;
    };

    // The returned callback holds a reference, so the Run has to outlive the operation; fetch()
    // and finish() therefore wait for the completion before they return it.
    ContextInstallerManager::Progress recordProgress(Run& run) {
        return [&run](float fraction) {
            run.everythingOnMain = run.everythingOnMain && platform::NSThread::isMainThread();
            run.progress.push_back(fraction);
        };
    }
    ContextInstallerManager::FetchCompletion recordCompletion(Run& run) {
        return [&run](bool success, std::optional<InstallResult> result) {
            run.everythingOnMain = run.everythingOnMain && platform::NSThread::isMainThread();
            run.success = success;
            run.result = std::move(result);
        };
    }

    Run fetch() {
        Run run;
        installer->createContextAndFetchDataWithNavigationController(nullptr, recordProgress(run),
                                                                     recordCompletion(run));
        // The completion may come later through the main queue, so the wait lets pending work run
        // until it has arrived.
        EXPECT_TRUE(settleUntil([&] { return run.success.has_value(); }));
        return run;
    }
    Run finish() {
        Run run;
        installer->finishInstallOnceAuthenticatedWithNavigationController(nullptr, recordProgress(run),
                                                                          recordCompletion(run));
        EXPECT_TRUE(settleUntil([&] { return run.success.has_value(); }));
        return run;
    }

    // The main passcode set through the installer (the vault opens with it).
    void setPasscode() { ASSERT_TRUE(installer->setPassword(kPasscode, kType, "", "", "", "")); }

    // Both ends count as inside, with a margin of 1e-6 for float rounding: between 0.5 and 1,
    // {0.5, 0.75, 1} passes and {0.4, 1} does not. An empty list answers false, so an operation
    // that reported no progress cannot pass.
    static bool onlyBetween(const std::vector<float>& values, float low, float high) {
        for (float value : values)
            if (value < low - 1e-6f || value > high + 1e-6f) return false;
        return !values.empty();
    }

    std::shared_ptr<FakeShellServices> services = std::make_shared<FakeShellServices>();
    std::shared_ptr<ContextInstallerManager> installer;
    int thumbnailRuns = 0;
};

}  // namespace kestrin::test
