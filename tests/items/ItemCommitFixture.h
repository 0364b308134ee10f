/*
 * Gives tests of item commits a scratch folder for incoming documents, a list of recorded change
 * notifications and, on demand, a second store that logs its calls. That store is opened through
 * the regular factory: a kind registered there builds it and hands it the fixture's log, so a test
 * reads in one place what a commit called. SetUp and TearDown wrap those of the base fixture.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "items/FileItemIC.h"
#include "items/ItemICFactory.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "store/ContextObject+FileChanges.h"
#include "store/ErrorManagement.h"
#include "store/NSURL+file_structure.h"
#include "store/ZMFileType.h"
#include "tests/items/ItemsFixture.h"

namespace kestrin::test {

// A store of the recording kind that also records what the commit hands it
// and can pose as a CloudKit store.
class CommitRecordingStore : public RecordingContextObject {
public:
    // Read on each isCloudKit call, so a test can switch an open store; it stays false until set,
    // even for a store opened under the CloudKit kind.
    bool cloudKit = false;
    bool commitObject(const std::shared_ptr<platform::NSManagedObject>& object) override {
        // Logged before the base does the work, so a commit that then fails is counted too.
        log->calls.push_back("commitObject");
        return ContextObject::commitObject(object);
    }
    bool isCloudKit() const override { return cloudKit; }
};

class CommitRecordingKind : public RecordingKind {
public:
    using RecordingKind::RecordingKind;
    // Must be set before a store is opened: each store gets this pointer and dereferences it in
    // commitObject.
    std::shared_ptr<RemoteLog> recordLog;
    std::shared_ptr<ContextObject> contextWithName(const std::string& name) const override {
        auto store = std::make_shared<CommitRecordingStore>();
        store->log = recordLog;
        // This method is const, so shared_from_this yields a pointer to const; it also requires
        // the kind to be owned by a shared_ptr.
        store->kind = std::const_pointer_cast<RemoteContextKind>(shared_from_this());
        store->initInfoWithName(name);
        return store;
    }
};

// Item tests that write documents: incoming files in a folder of the test,
// "changeOnItem" recorded, a second store of the recording kind on demand.
class ItemCommitTest : public ItemsTest {
protected:
    void SetUp() override {
        ItemsTest::SetUp();
        incoming = std::filesystem::temp_directory_path() / ("kestrin-incoming-" + CryptoHelper::getUUID());
        std::filesystem::create_directories(incoming);
        observer = platform::NSNotificationCenter::defaultCenter().addObserverForName(
            FileChanges::kChangeOnItem, nullptr,
            [this](const platform::NSNotification& n) { changes.push_back(n.userInfo); });
        ErrorManagement::clearRecordedReports();
    }
    void TearDown() override {
        observer.reset();
        // The hooks are static and outlive the test. A failed ASSERT leaves the test body before
        // its own reset, and the fault would then hit the next test.
        platform::NSFileManager::setFaultBeforeRename(nullptr);
        platform::NSFileManager::setFaultBeforeRemove(nullptr);
        ItemICFactory::setWarningPresenter(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(incoming, ignored);
        ItemsTest::TearDown();
    }

    std::filesystem::path incomingFile(const std::string& name, const std::string& content) {
        auto path = incoming / name;
        // The temporary stream closes at the end of this statement, so the content is written out
        // before the path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    static platform::Bytes readFile(const std::filesystem::path& path) {
        // A file that can't be read and an empty one both give empty bytes.
        return platform::NSFileManager::contentsAtPath(path).value_or(platform::Bytes{});
    }

    static platform::Bytes bytes(const std::string& text) { return platform::Bytes(text.begin(), text.end()); }

    std::filesystem::path itemFolder(ContextObject& store, const std::string& category, const std::string& item) {
        // Only builds the path: category "CK" and item "42" give c_CK/i_42 under the store's root.
        return store.contextRootDirectoryPath() / ("c_" + category) / ("i_" + item);
    }

    // A CloudKit-like store of the recording kind with one category "CK".
    std::shared_ptr<CommitRecordingStore> openRecordingStore() {
        auto kind = std::make_shared<CommitRecordingKind>(ContextObjectFactory::kCloudKit, log);
        kind->recordLog = log;
        ContextObjectFactory::registerRemoteKind(ContextObjectFactory::kCloudKit, kind);
        std::shared_ptr<ContextObject> store;
        ContextObjectFactory::fileContextCloudKitWithAccountID("ACC", [&](auto opened) { store = opened; });
        // Null when the callback has not delivered a store by now, or delivered one of another
        // type.
        auto recording = std::dynamic_pointer_cast<CommitRecordingStore>(store);
        if (!recording) return nullptr;
        recording->loadContextMasterKeyInMemoryWithUserPassword(kPasscode);
        addCategory(*recording, "CK", 1.0);
        save(*recording);
        return recording;
    }

    // A document item committed into the category "CK" of the store, its
    // folder on disk and the store's log emptied; nullptr when that fails.
    std::shared_ptr<ItemInterationController> committedDocumentItem(const std::shared_ptr<ContextObject>& store,
                                                                    const std::string& name) {
        auto item = ItemICFactory().createNewItemICWithFileURL(incomingFile(name, "doc"), name, categoryIC("CK", store));
        if (!item || !item->commitChangesWithChangeNotification(false)) return nullptr;
        if (!std::filesystem::exists(itemFolder(*store, "CK", *item->itemID()))) return nullptr;
        // Drops the calls of the setup commit, so commitObjectCalls afterwards counts from zero.
        log->calls.clear();
        return item;
    }

    size_t commitObjectCalls() const {
        size_t count = 0;
        // The comparison adds 1 or 0.
        for (const auto& call : log->calls) count += call == "commitObject";
        return count;
    }

    std::filesystem::path incoming;
    std::shared_ptr<platform::NotificationObserver> observer;
    std::vector<platform::Value> changes;
};

}  // namespace kestrin::test
