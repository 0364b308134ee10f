/*
 * Supplies a remote store kind that needs no service, so tests can watch and steer what the base
 * classes do. RecordingKind opens stores through the account operation of ContextObjectFactory
 * that fits its prefix and gives them its own RemoteLog. Hooks called on the stores or on the kind
 * append a line to that log and answer from its flags. A test sets the flags, runs an operation
 * and compares the recorded lines, clearing them in between where earlier calls would get in the
 * way.
 */
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/ContextObjectFactory.h"
#include "store/RemoteContextKind.h"
#include "tests/support/MainQueueFixture.h"

namespace kestrin::test {

// A remote store kind for tests: its stores record every hook the base class
// calls and answer what the test sets.
struct RemoteLog {
    // Entries in the order of the calls, either a bare hook name or name, colon and detail, such
    // as "modify:file2". Paths are cut to their last component.
    std::vector<std::string> calls;
    bool connectAnswer = true;
    bool disconnectAnswer = true;
    // The answer of hasBeenConnected; linking a store does not change it.
    bool linkedOnThisDevice = false;
    // The kind answers its unlinking later, from the main queue.
    bool deferAnswers = false;

    // Compares whole entries, so "delete" alone does not find "delete:file".
    bool called(const std::string& what) const {
        for (const auto& call : calls)
            if (call == what) return true;
        return false;
    }
};

class RecordingContextObject : public ContextObject {
public:
    // Set by RecordingKind::contextWithName. The hooks use the log without a null check, so a
    // store has to be made there and not constructed directly.
    std::shared_ptr<RemoteLog> log;
    std::shared_ptr<RemoteContextKind> kind;

    void connectedToRemoteSpecifixWithCompletion(const Completion& completion) override {
        log->calls.push_back("connect");
        completion(log->connectAnswer);
    }
    void specificDisconnectLogicWithCompletion(const Completion& completion) override {
        log->calls.push_back("disconnect");
        if (!log->deferAnswers) return completion(log->disconnectAnswer);
        // The answer is copied when the hook is called, so changing disconnectAnswer afterwards
        // does not alter an answer already queued. The completion runs once the main queue does;
        // drainMainQueue can be used for that.
        platform::DispatchQueue::main()->async([completion, answer = log->disconnectAnswer] { completion(answer); });
    }
    void startFullSynchronizationWithHandler(const ProgressHandler&, const SyncCompletion& completion) override {
        log->calls.push_back("sync:" + name());
        completion(true, std::nullopt);
    }
    void removeSpecificInformation() override { log->calls.push_back("removeSpecificInformation"); }
    void registerContext() override {
        log->calls.push_back("registerContext");
        // The call is logged even for a store without an account, but nothing is registered then.
        if (accountID()) registerAccountID(*accountID());
    }
    void unregisterContext() override { log->calls.push_back("unregisterContext"); }
    bool hasBeenConnected() const override { return log->linkedOnThisDevice; }
    void sendSyncDeleteAtURL(const std::filesystem::path& url) override {
        log->calls.push_back("delete:" + url.filename().string());
    }
    void sendSyncModificationAtURL(const std::filesystem::path& url) override {
        log->calls.push_back("modify:" + url.filename().string());
    }
    std::shared_ptr<RemoteContextKind> contextClass() const override { return kind; }
};

// The class side: registration under "<prefix>TestAccounts", stores opened
// through the factory's account operation of the prefix.
class RecordingKind : public RemoteContextKind {
public:
    RecordingKind(std::string prefix, std::shared_ptr<RemoteLog> log)
        : prefix_(std::move(prefix)), log_(std::move(log)) {}

    std::shared_ptr<ContextObject> contextWithName(const std::string& name) const override {
        auto store = std::make_shared<RecordingContextObject>();
        store->log = log_;
        // shared_from_this needs the kind to be owned by a shared_ptr. The cast is there because
        // this method is const while the store keeps a non-const pointer.
        store->kind = std::const_pointer_cast<RemoteContextKind>(shared_from_this());
        store->initInfoWithName(name);
        return store;
    }
    // With the prefix "CloudKit" the accounts are registered under "CloudKitTestAccounts".
    std::optional<std::string> contextRegistrationKey() const override { return prefix_ + "TestAccounts"; }
    platform::Value contextRegistrationValue() const override { return platform::Value("registered"); }
    // Logs the launch before opening the store, together with the number of stores available at
    // that moment, for example "launch:CloudKitA3 after 2". The completion may be empty and
    // otherwise gets true when a store was opened.
    void fileContextWithAcountID(const std::string& accountID, const Completion& completion) override {
        std::vector<std::string> started;
        for (const auto& store : ContextManagement::sharedInstance()->availableFileContextExcluding({}))
            started.push_back(store->name());
        log_->calls.push_back("launch:" + prefix_ + accountID + " after " + std::to_string(started.size()));
        fileContextWithAccountID(accountID, [completion](std::shared_ptr<ContextObject> store) {
            if (completion) completion(store != nullptr);
        });
    }
    void fileContextWithAccountID(const std::string& accountID, const StoreCompletion& completion) override {
        auto done = [completion](std::shared_ptr<ContextObject> store) {
            if (completion) completion(std::move(store));
        };
        // A prefix that is neither Dropbox nor CloudKit goes to the iCloud operation.
        if (prefix_ == ContextObjectFactory::kDropbox)
            ContextObjectFactory::fileContextDropboxWithAccountID(accountID, done);
        else if (prefix_ == ContextObjectFactory::kCloudKit)
            ContextObjectFactory::fileContextCloudKitWithAccountID(accountID, done);
        else
            ContextObjectFactory::fileContextiCloudWithAccountID(accountID, done);
    }
    void checkAvailability(const AvailabilityCompletion& completion) override {
        log_->calls.push_back("checkAvailability");
        if (available)
            completion(true, std::nullopt);
        else
            completion(false, platform::Error::withDescription("TestDomain", 1, "No account"));
    }
    std::shared_ptr<ContextObject> availableContext() const override { return linkedStore.lock(); }

    bool available = true;
    // Weak, since stores hold their kind strongly and a strong pointer back would keep both alive
    // for good. availableContext gives null when this was never set or the store is gone.
    std::weak_ptr<ContextObject> linkedStore;

private:
    std::string prefix_;
    std::shared_ptr<RemoteLog> log_;
};

// Runs what the main queue holds now, and what that queued in turn.
inline void drainMainQueue() {
    // A round puts a marker behind the waiting work and waits for it. Work queued by that work
    // lands behind the marker and is reached in the next round, so three rounds cover two levels
    // of such nesting.
    for (int round = 0; round < 3; ++round) {
        bool ran = false;
        platform::DispatchQueue::main()->async([&ran] { ran = true; });
        settleUntil([&ran] { return ran; });
    }
}

}  // namespace kestrin::test
