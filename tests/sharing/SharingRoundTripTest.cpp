/*
 * Runs a share from sending to the last import against a live backend process. The service builds
 * a package and uploads it, the backend drops one mail per recipient into an outbox folder, and
 * the test takes the links from those mails and feeds them back to the same service. An import has
 * two stages: importItemWithPassword reads the package, then importInCategory moves the items into
 * the vault. The service reports through notifications, which the fixture collects in posted_, so
 * that list is cleared before the step whose outcome is awaited.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "items/CategoryInteractionController.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "sharing/SharingItems.h"
#include "sharing/StoreSharingImportMover.h"
#include "sharing/VQISPackageBuilder.h"
#include "store/CATEGORY.h"
#include "tests/backend-server/BackendProcess.h"
#include "tests/sharing/ShareRecords.h"
#include "tests/sharing/SharingFakes.h"
#include "tests/sharing/SharingPackageFixture.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// The sharing service with the real package builder and mover over a vault
// and a running kestrin-backend: the device shares two of its items and
// receives them back as each of the two recipients.
class SharingRoundTripTest : public SharingPackageTest {
protected:
    void SetUp() override {
        SharingPackageTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so the check is
        // repeated here before a process is started.
        if (HasFatalFailure()) return;
        backend_ = std::make_unique<BackendProcess>(platform::DeviceFolder::cloud());
        ASSERT_TRUE(backend_->listening());
        // The service and the mover share one builder. The mover asks it for the restored category
        // at the time of the move, so a second builder here would leave it without an answer.
        auto builder = std::make_shared<VQISPackageBuilder>(services);
        auto mover = std::make_shared<StoreSharingImportMover>(
            StoreSharingImportMover::live([builder] { return builder->restoredCategoryID(); }));
        service_ = std::make_unique<SharingItems>(SharingItems::Services{builder, details_, alerts_, mover});
        auto defaults = platform::NSUserDefaults::standardUserDefaults();
        defaults->setObject(platform::Value("Ann"), SharingItems::kSenderNameKey);
        defaults->setObject(platform::Value("ann@example.com"), SharingItems::kSenderMailKey);
        // At level 1 the key is not part of the mail, which is why the test passes it to each
        // import by hand.
        defaults->setInteger(1, SharingItems::kSecurityLevelKey);
        // Successes and failures are both recorded, so waitFor can wait for either.
        for (const char* name : {SharingItems::kItemsSuccessfullyShared, SharingItems::kSharingItemsSuccessfullyImported,
                                 SharingItems::kWrongPasswordSharingItems, SharingItems::kCategoryChanged,
                                 SharingItems::kPopupMenuToDismiss}) {
            observers_.push_back(platform::NSNotificationCenter::defaultCenter().addObserverForName(
                name, nullptr, [this](const platform::NSNotification& note) { posted_.push_back(note.name); }));
        }
    }
    // The observers go first because their callbacks write into this fixture. The service goes
    // before the backend it talks to.
    void TearDown() override {
        observers_.clear();
        service_.reset();
        backend_.reset();
        SharingPackageTest::TearDown();
    }

    // Searches the names collected since the last clear, so a notification that came before this
    // call counts as well. A stale name would end the wait at once.
    bool waitFor(const std::string& name) {
        return settleUntil([&] { return std::find(posted_.begin(), posted_.end(), name) != posted_.end(); });
    }
    // Opens the link, tries the key and waits for the named outcome. The list is cleared between
    // the two calls so that neither an earlier import nor the opening of the link can satisfy the
    // wait. Returns the progress values in the order they came.
    std::vector<double> import(const std::string& link, const std::string& key, const char* outcome) {
        service_->handle(link, nullptr);
        posted_.clear();
        std::vector<double> progress;
        service_->importItemWithPassword(key, [&](double value) { progress.push_back(value); });
        EXPECT_TRUE(waitFor(outcome)) << outcome;
        return progress;
    }
    // Second stage of an import. The share stays pending after the package is read and is settled
    // once the items are in a category.
    void moveInto(const std::string& categoryID) {
        posted_.clear();
        service_->importInCategory(vaultCategory(categoryID));
        EXPECT_TRUE(waitFor(SharingItems::kCategoryChanged));
        EXPECT_FALSE(service_->hasPendingShare());
    }

    static fs::path outbox() { return platform::DeviceFolder::cloud() / "backend" / "outbox"; }
    static std::string mailText(const fs::path& mail) { return readTextFile(mail); }
    // The match runs up to the next double quote, the end of the href attribute. Text without a
    // link gives an empty string, which then fails the comparison with the expected link.
    static std::string linkIn(const std::string& text) {
        std::smatch match;
        static const std::regex link("kestrin://sharing/import\\?[^\"]*");
        return std::regex_search(text, match, link) ? match.str() : std::string();
    }
    // The clear titles of the category's items, and the clear back sides of its two-sided scans.
    static std::multiset<std::string> contentOf(const std::string& categoryID) {
        // A multiset, so that equal titles are counted and a doubled import shows up.
        std::multiset<std::string> content;
        for (const auto& item : vaultCategory(categoryID)->itemICInCategory()) {
            content.insert(item->title().value_or("<no title>"));
            // File type 4 is the back side. The path may be given for an item without one, hence
            // the check on disk; a file that does not open with this device's key adds "?" and
            // breaks the comparison.
            const auto back = item->urlForFileType(4);
            if (back && fs::exists(*back))
                content.insert(opened(platform::toBytes(readFile(*back)), platform::toBytes(kThisKey)).value_or("?"));
        }
        return content;
    }

    std::unique_ptr<BackendProcess> backend_;
    std::shared_ptr<FakeSendDetails> details_ = std::make_shared<FakeSendDetails>();
    std::shared_ptr<FakeSharingAlerts> alerts_ = std::make_shared<FakeSharingAlerts>();
    std::unique_ptr<SharingItems> service_;
    std::vector<std::shared_ptr<platform::NotificationObserver>> observers_;
    // Names in order of arrival, reset by import and moveInto.
    std::vector<std::string> posted_;
};

TEST_F(SharingRoundTripTest, TwoRecipientsImportRealItemsAndThePackageGoesAfterTheSecond) {
    std::vector<double> sent;
    service_->sendWithValidMail({"bob@example.com", "carol@example.com"}, sharedItems(), kAccessKey,
                                "<a href=\"kestrin://sharing/import?objectId=<objectId>&mail=<mail>\">Open</a>",
                                [&](double value) { sent.push_back(value); });
    // On failure the first alert's message is printed, as it usually tells more than the missing
    // notification.
    ASSERT_TRUE(waitFor(SharingItems::kItemsSuccessfullyShared))
        << (alerts_->shown.empty() ? "" : alerts_->shown[0].message);
    EXPECT_TRUE(std::is_sorted(sent.begin(), sent.end()));
    // The values are compared exactly, so these three steps must be reported as they stand; values
    // between them are free.
    for (double step : {0.5, 0.9, 1.0}) EXPECT_NE(std::find(sent.begin(), sent.end(), step), sent.end()) << step;

    // One mail per recipient, the placeholders filled.
    std::vector<std::string> links;
    for (const auto& entry : fs::directory_iterator(outbox())) links.push_back(linkIn(mailText(entry.path())));
    // A folder is listed in no particular order. The links share the same id, so sorting puts bob
    // before carol.
    std::sort(links.begin(), links.end());
    ASSERT_EQ(links.size(), 2u);
    const std::string id = links[0].substr(links[0].find("objectId=") + 9, links[0].find('&') - links[0].find("objectId=") - 9);
    EXPECT_EQ(links[0], "kestrin://sharing/import?objectId=" + id + "&mail=bob@example.com");
    EXPECT_EQ(links[1], "kestrin://sharing/import?objectId=" + id + "&mail=carol@example.com");
    const auto record = fetchShareRecord(id);
    ASSERT_TRUE(record);
    // The stored form is read as well, to check that each field reached the server under its own
    // key.
    const auto stored = storedShareRecord(id);
    for (const char* key : {"receiversMails", "salt", "autoDestruct", "listOfItems", "senderMail", "senderName",
                            "senderMessage", "notifySender", "subject", "security", "timeToLive", "displayLifetime",
                            "language"})
        EXPECT_TRUE(stored.contains(key)) << key;
    EXPECT_TRUE(record->fileForKey("vqis"));
    EXPECT_EQ(stored.value("subject", ""), "Ann wants to securely share 2 items with you");

    // Bob: a wrong key keeps the share pending; the right one imports into B.
    const auto before = contentOf(kCatB);
    import(links[0], "000000", SharingItems::kWrongPasswordSharingItems);
    EXPECT_TRUE(service_->hasPendingShare());
    const auto progress = import(links[0], kAccessKey, SharingItems::kSharingItemsSuccessfullyImported);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_NE(std::find(progress.begin(), progress.end(), 0.9), progress.end());
    moveInto(kCatB);
    auto received = contentOf(kCatB);
    // Erasing through find removes a single entry; erasing by value would also drop an imported
    // item of the same title. It requires that the earlier content is still there.
    for (const auto& entry : before) received.erase(received.find(entry));
    EXPECT_EQ(received, (std::multiset<std::string>{std::string("title of ") + kCardID,
                                                    std::string("title of ") + kScanID, "back side"}));
    // The record is updated on the server after the local move is reported, so it is polled rather
    // than read once.
    ASSERT_TRUE(shareRecordBecomes(id, [](const auto& record) {
        return record.objectForKey("alreadySent") == nlohmann::json({"bob@example.com"});
    }));
    // Carol has not imported yet, so the package must outlast Bob's import.
    EXPECT_TRUE(fetchShareRecord(id)->fileForKey("vqis"));

    // Carol, the last recipient: the package goes once her items are in A.
    import(links[1], kAccessKey, SharingItems::kSharingItemsSuccessfullyImported);
    moveInto(kCatA);
    ASSERT_TRUE(shareRecordBecomes(id, [](const auto& record) { return !record.fileForKey("vqis"); }));

    // A third import stops at the missing package.
    alerts_->shown.clear();
    service_->handle(links[0], nullptr);
    service_->importItemWithPassword(kAccessKey, [](double) {});
    // No outcome is posted to wait for here; the alert itself is the signal.
    ASSERT_TRUE(settleUntil([&] { return !alerts_->shown.empty(); }));
    EXPECT_EQ(alerts_->shown[0].message,
              "Items have already been downloaded or were destructed and are not available anymore.");
}

}  // namespace
}  // namespace kestrin::test
