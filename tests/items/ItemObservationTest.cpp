/*
 * Exercises an item controller through what it announces and what it derives: key observers,
 * posted notifications, orders, favourite and category links, date texts and sync status names.
 * The tests build items with newItem(), often commit them without notification to start from a
 * stored state, then act and compare what arrived. Observations last as long as their tokens, so
 * recorders and tokens are kept in locals. The notification centre, the vault, the status manager
 * and the clock are reached as shared objects, so what is set on them reaches beyond the item
 * under test.
 */
#include "platform/foundation/Clock.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "store/Vault.h"
#include "tests/items/ItemsFixture.h"

namespace kestrin::test {
namespace {

using ItemObservationTest = ItemsTest;

// Copied into strings so that the list can be compared by value with what a recorder collected,
// and extended by the callers.
std::vector<std::string> displayKeys() {
    return std::vector<std::string>(ItemInterationController::kDisplayKeys.begin(),
                                    ItemInterationController::kDisplayKeys.end());
}

// The display keys plus three that are announced separately: 19 + 3 = 22 keys to follow.
std::vector<std::string> allKeys() {
    auto keys = displayKeys();
    for (const char* key : {"order", "iCloudStatusIcon", "iCloudStatusIconString"}) keys.push_back(key);
    return keys;
}

// The sender is null and the item ID travels in the user info, so a controller can only recognise
// its own item by that ID.
void postFor(const char* name, const std::string& itemID) {
    platform::Value info;
    info.set("itemID", itemID);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(name, nullptr, info);
}

// The recorder follows all 22 keys, so the two iCloud keys would show up if the first notification
// announced them; they must wait for StatusItemChanged.
TEST_F(ItemObservationTest, TriggerKVOOnItemAnnouncesTheDisplayKeysThenOrderForItsItemOnly) {
    auto item = newItem();
    // Committed before the recorder is attached, so nothing from the commit can end up among the
    // recorded keys.
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    KeyRecorder recorder;
    recorder.follow(*item, allKeys());

    // Another item's ID goes first: a controller that ignored the ID would already have filled the
    // recorder here.
    postFor("triggerKVOOnItem", "ANOTHER-ITEM");
    EXPECT_TRUE(recorder.keys.empty());

    postFor("triggerKVOOnItem", *item->itemID());
    auto expected = displayKeys();
    expected.push_back("order");
    // 19 display keys and "order" make 20. The comparison below is built from the same key list,
    // so only this number notices when that list grows or shrinks.
    EXPECT_EQ(recorder.keys.size(), 20u);
    EXPECT_EQ(recorder.keys, expected);
    EXPECT_TRUE(recorder.priorsMatched);

    recorder.keys.clear();
    postFor("StatusItemChanged", "ANOTHER-ITEM");
    EXPECT_TRUE(recorder.keys.empty());
    postFor("StatusItemChanged", *item->itemID());
    EXPECT_EQ(recorder.keys, (std::vector<std::string>{"iCloudStatusIcon", "iCloudStatusIconString"}));
}

// Two recorders sit on one item with one key each. Unlike the triggerKVOOnItem notification,
// triggerKVosNotifications() leaves "order" silent.
TEST_F(ItemObservationTest, AnObserverOfOneKeyHearsOnlyThatKey) {
    auto item = newItem();
    KeyRecorder titleOnly;
    titleOnly.follow(*item, {"title"});
    KeyRecorder order;
    order.follow(*item, {"order"});
    ASSERT_TRUE(item->setTitle(std::string("Observed")));
    EXPECT_EQ(titleOnly.keys, (std::vector<std::string>{"title"}));
    EXPECT_TRUE(order.keys.empty());
    item->triggerKVosNotifications();
    // The second "title" arrives although the title was not set again: the trigger announces the
    // key without needing a change.
    EXPECT_EQ(titleOnly.keys, (std::vector<std::string>{"title", "title"}));
    EXPECT_TRUE(order.keys.empty());

    // The observation ends with its token.
    titleOnly.tokens.clear();
    // The setter still reports success, so a change was there to announce; the count stays at 2
    // because nobody is listening.
    ASSERT_TRUE(item->setTitle(std::string("Again")));
    EXPECT_EQ(titleOnly.keys.size(), 2u);
    // An empty key follows nothing.
    bool called = false;
    // The token is held until the end of the test, so the silence comes from the empty key and not
    // from an observation that has already ended.
    auto token = item->addObserverForKey("", [&](const std::string&, bool) { called = true; });
    item->triggerChangeValueForKey("");
    item->triggerKVosNotifications();
    EXPECT_FALSE(called);
}

TEST_F(ItemObservationTest, APlainControllerObservesNothingAndAReleasedOneStops) {
    auto item = newItem();
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    // init() gives a controller without an item, so it has no ID that a notification could match,
    // even with all keys followed.
    auto plain = ItemInterationController::init();
    KeyRecorder recorder;
    recorder.follow(*plain, allKeys());
    postFor("triggerKVOOnItem", *item->itemID());
    EXPECT_TRUE(recorder.keys.empty());
    EXPECT_FALSE(plain->itemID());
    EXPECT_TRUE(plain->informationIsNotAvailable());

    // A controller let go no longer reacts (nothing is called on it).
    std::weak_ptr<ItemInterationController> weak;
    {
        // This is the sole strong reference to the second controller. If its registration with the
        // notification centre kept it alive, the weak pointer would not expire after the block.
        auto short_lived = ItemInterationController::initWithItem(item->dbItem());
        weak = short_lived;
    }
    EXPECT_TRUE(weak.expired());
    // The ID is the one the released controller answered to, so a handler left behind in the
    // centre would run here on a destroyed object.
    postFor("triggerKVOOnItem", *item->itemID());
}

TEST_F(ItemObservationTest, CommitNotificationsCarryExactlyTheChangeAndTheFavourites) {
    auto item = newItem();
    std::vector<platform::Value> changes;
    int favouriteRefreshes = 0;
    auto& center = platform::NSNotificationCenter::defaultCenter();
    // The null object accepts the notification from any sender. The user info is stored per
    // notification, so its content can be checked as well as the count.
    auto changeToken = center.addObserverForName(
        "changeOnItem", nullptr, [&](const platform::NSNotification& n) { changes.push_back(n.userInfo); });
    auto favouriteToken = center.addObserverForName("categoryFavoriteNeedToRefresh", nullptr,
                                                    [&](const platform::NSNotification&) { ++favouriteRefreshes; });
    KeyRecorder recorder;
    recorder.follow(*item, displayKeys());

    ASSERT_TRUE(item->commitChangesWithChangeNotification(true));
    // This must stop the test on failure, because changes[0] is read below.
    ASSERT_EQ(changes.size(), 1u);
    platform::Value expected;
    expected.set("catList", platform::Value::Array{platform::Value(kCategoryID)});
    expected.set("itemList", platform::Value::Array{platform::Value(*item->itemID())});
    expected.set("itemChangeType", "itemChangeUpdate");
    // The whole dictionary is compared, so an extra entry fails the test just as a missing one
    // does.
    EXPECT_EQ(changes[0], expected);
    EXPECT_EQ(recorder.keys, displayKeys());
    EXPECT_EQ(favouriteRefreshes, 0);

    ASSERT_TRUE(item->setFavorite(true));
    // The setter's result tells whether the value changed: the second identical call returns
    // false, and the flags raised by the first one stay up.
    EXPECT_FALSE(item->setFavorite(true));
    EXPECT_TRUE(item->requiereFavoriteCountChange());
    EXPECT_TRUE(item->requiereCategoryCountRegeneration());
    EXPECT_TRUE(item->requiereThumbnailRegeneration());
    ASSERT_TRUE(item->commitChangesWithChangeNotification(true));
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_EQ(favouriteRefreshes, 1);
    // The commit has used up the flag, so a later commit would not refresh the favourites again
    // for the same change.
    EXPECT_FALSE(item->requiereFavoriteCountChange());

    // Without notification, or while the vault is locked, nothing is posted.
    item->setIsFavorite(false);
    // The favourite did change here, yet the counters must remain at 2 and 1: the argument alone
    // silences the commit.
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    item->setFavorite(true);
    Vault::app()->dataKeys()->removeDataKeyFromMemory();
    // The commit still reports success with the data key gone, so its result does not tell a
    // caller whether anything was posted.
    ASSERT_TRUE(item->commitChangesWithChangeNotification(true));
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_EQ(favouriteRefreshes, 1);
}

// Both observers append to one vector, so an index gives the order of posting: 0 is the status, 1
// and 2 are the visibility requests, 3 comes from the status manager.
TEST_F(ItemObservationTest, StatusAndVisibilityNotifications) {
    auto item = newItem();
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    std::vector<platform::NSNotification> posted;
    auto& center = platform::NSNotificationCenter::defaultCenter();
    auto a = center.addObserverForName("StatusItemChanged", nullptr, [&](const auto& n) { posted.push_back(n); });
    auto b = center.addObserverForName("itemMustBeVisible", nullptr, [&](const auto& n) { posted.push_back(n); });

    item->sendChangeStatusNotificationFromContext(std::string("sync"));
    item->sendNotificationForItemToBeVisibleAnimated(true);
    item->sendNotificationForItemToBeVisibleAnimated(false);
    ASSERT_EQ(posted.size(), 3u);
    // The status travels as the notification's object, not in its user info, and is read back
    // through the status manager.
    EXPECT_EQ(ItemStatusManager::statusFromNotificationObject(posted[0].object), 100u);
    EXPECT_EQ(posted[0].userInfo["itemID"].stringOr(), *item->itemID());
    EXPECT_EQ(posted[0].userInfo["context"].stringOr(), "sync");
    EXPECT_FALSE(posted[1].userInfo.contains("animated"));  // YES asks for a scroll without animation
    EXPECT_TRUE(posted[2].userInfo["animated"].boolOr(false));
    EXPECT_EQ(ItemStatusManager::statusFromNotificationObject(posted[2].object), 100u);

    ItemStatusManager::sharedInstance()->updateStatusOfItemID(61, item->itemID());
    ItemStatusManager::sharedInstance()->updateStatusOfItemID(61, std::nullopt);
    // The two updates, one with an item ID and one without, add a single notification: 3 + 1 = 4.
    ASSERT_EQ(posted.size(), 4u);
    EXPECT_EQ(ItemStatusManager::statusFromNotificationObject(posted[3].object), 61u);
}

TEST_F(ItemObservationTest, OrdersAndReorderingBetweenNeighbours) {
    auto category = categoryIC();
    auto a = newItem(kNoteTemplate);
    auto b = newItem(kNoteTemplate);
    a->setOrder(2.0);
    b->setOrder(3.7);
    // maxOrder() drops the fraction: the largest order is 3.7 and the answer is 3.
    EXPECT_EQ(category->maxOrder(), 3);

    auto moved = newItem(kNoteTemplate);
    moved->setOrder(10.0);
    EXPECT_EQ(category->maxOrder(), 10);
    moved->setOrder(1.0);

    // Without a previous item the lower bound is 0: 3.7 / 2 = 1.85.
    moved->reorderWithPreviousItemICNextItemInCategoryIC(nullptr, b, *category);
    EXPECT_DOUBLE_EQ(moved->order(), 1.85);
    // Midpoint of the two neighbours: 2.0 + (3.7 - 2.0) / 2 = 2.85.
    moved->reorderWithPreviousItemICNextItemInCategoryIC(a, b, *category);
    EXPECT_DOUBLE_EQ(moved->order(), 2.85);
    // Without a next item the upper bound is 4, one more than the maxOrder() of 3.
    moved->reorderWithPreviousItemICNextItemInCategoryIC(b, nullptr, *category);
    EXPECT_DOUBLE_EQ(moved->order(), 3.85);  // 3.7 + (4 - 3.7) / 2
    // The same neighbour on both sides gives its own order, 3.7, so two items can end up with
    // equal orders.
    moved->reorderWithPreviousItemICNextItemInCategoryIC(b, b, *category);
    EXPECT_DOUBLE_EQ(moved->order(), 3.7);
    moved->reorderWithPreviousItemICNextItemInCategoryIC(b, a, *category);  // out of order: between them all the same
    EXPECT_DOUBLE_EQ(moved->order(), 2.85);

    // The favourites list moves FAV_ORDER only; the search over all categories ALL_ORDER only.
    const double order = moved->order();
    const double allOrder = moved->allOrder();
    auto favourites = CategoryInteractionController::CategoryInteractionControllerSmartView(
        CategoryInteractionController::kFavoriteCat);
    // With neither neighbour and no favourites the bounds are 0 and 1, hence 0.5.
    moved->reorderWithPreviousItemICNextItemInCategoryIC(nullptr, nullptr, *favourites);
    EXPECT_DOUBLE_EQ(moved->favoriteOrder(), 0.5);  // nothing saved yet: no favourite in any store
    EXPECT_EQ(moved->order(), order);
    EXPECT_EQ(moved->allOrder(), allOrder);
    auto search =
        CategoryInteractionController::CategoryInteractionControllerSmartView(CategoryInteractionController::kAllCat);
    a->setAllOrder(4.0);
    // Only the next item's all-categories order counts here: halfway between 0 and 4.0 is 2.0.
    moved->reorderWithPreviousItemICNextItemInCategoryIC(nullptr, a, *search);
    EXPECT_DOUBLE_EQ(moved->allOrder(), 2.0);
    EXPECT_EQ(moved->order(), order);

    // An equal value changes nothing.
    ASSERT_TRUE(moved->commitChangesWithChangeNotification(false));
    // The commit has cleared the earlier changes, so hasBeenUpdated() answers for this call alone.
    moved->setOrder(moved->order());
    EXPECT_FALSE(moved->hasBeenUpdated());
}

TEST_F(ItemObservationTest, FavouriteAndCategoryLinks) {
    auto item = newItem();
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    EXPECT_TRUE(item->isFavoriteOptionAvailable());
    item->setIsFavoriteOnTheFly(true);
    EXPECT_TRUE(item->isFavoriteOnTheFly());
    EXPECT_FALSE(item->hasBeenUpdated());  // committed at once
    EXPECT_EQ(item->dbItem()->IS_FAVORITE(), "Y");

    auto category = item->categoryIC();
    ASSERT_TRUE(category);
    EXPECT_EQ(category->catID(), kCategoryID);
    // Set on the category after the item was made a favourite: the item consults its category at
    // each question, so the option disappears at once.
    category->cat()->setIS_MASTER_CODE_PROTECTED(true);
    EXPECT_FALSE(item->isFavoriteOptionAvailable());

    item->setCategoryID(std::string(kCategoryID));
    EXPECT_FALSE(item->hasBeenUpdated());
    // No category with this ID is found, yet the item accepts the ID; callers of categoryIC() must
    // expect null.
    item->setCategoryID(std::string("CAT-2"));
    EXPECT_TRUE(item->requiereCategoryCountRegeneration());
    EXPECT_EQ(item->categoryID(), "CAT-2");
    EXPECT_FALSE(item->categoryIC());
}

TEST_F(ItemObservationTest, DatesOfAnItem) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // The time zone and the clock are fixed before the item is made, so that its creation date
    // falls on this virtual day.
    platform::Clock::useVirtual(1488639967.0);  // 2017-03-04 15:06:07 UTC, a Saturday
    auto item = newItem();
    ASSERT_TRUE(item->commitChangesWithChangeNotification(false));
    // Without a modification date the creation date stands in.
    item->dbItem()->setMODIFIED_DATE(std::nullopt);
    EXPECT_EQ(item->lastModifDate(), item->creationDate());
    EXPECT_EQ(item->lastModificationDate(), "Modified today");
    EXPECT_EQ(item->lastGroupedCreationDate(), "Created today");

    // Exactly 24 hours earlier is 3 March, 15:06:07, the previous calendar day.
    item->dbItem()->setMODIFIED_DATE(platform::Date::fromTimeIntervalSince1970(1488639967.0 - 86400));
    EXPECT_EQ(item->lastModificationDate(), "Modified yesteday");
    // 400 days earlier is 29 January 2016: the grouped text names a range, while the plain one
    // falls back to the short date.
    item->dbItem()->setMODIFIED_DATE(platform::Date::fromTimeIntervalSince1970(1488639967.0 - 400 * 86400.0));
    EXPECT_EQ(item->lastGroupedModificationDate(), "Modified more than a year ago");
    EXPECT_EQ(item->lastModificationDate(), item->lastModificationDateShortFormat());
    EXPECT_EQ(item->lastModificationDateShortFormat(),
              ItemInterationController::shortDateFormat(*item->lastModifDate()));
    EXPECT_EQ(item->creationDateLocalized(),
              "Created on: " + ItemInterationController::dateFormat(*item->creationDate()));
    EXPECT_EQ(item->modifiedDateLocalized(),
              "Modified: " + ItemInterationController::dateFormat(*item->lastModifDate()));
    platform::Clock::useReal();

    // Without an item there are two kinds of nothing: the relative texts are empty strings, the
    // localized creation date is an empty optional.
    auto gone = ItemInterationController::init();
    EXPECT_FALSE(gone->creationDate());
    EXPECT_EQ(gone->lastModificationDate(), "");
    EXPECT_EQ(gone->lastGroupedModificationDate(), "");
    EXPECT_FALSE(gone->creationDateLocalized());
}

TEST_F(ItemObservationTest, SyncStatusNamesAndSources) {
    struct Case {
        uint32_t status;
        std::optional<std::string> card, icon, glyph;
    };
    // 31 and 33 share a glyph, so the glyph alone does not tell a waiting download from a waiting
    // upload. 35 has no names of its own and gives nothing, just like 100.
    const std::vector<Case> cases = {
        {31, "CardStatusFileiCloudNeedToBeDownloaded", "NeedDownload", "\uF021"},
        {32, "CardStatusiCloudFileDownloading", "Downloading", "\uF063"},
        {33, "CardStatusFileiCloudNeedToBeUploaded", "NeedUpload", "\uF021"},
        {34, "CardStatusiCloudFileUploading", "Uploading", "\uF062"},
        {40, "CardStatusiCloudFileInConflict", "Conflict", "\uF071"},
        {100, std::nullopt, std::nullopt, std::nullopt},
        {35, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ItemInterationController::icloudStatusImageNameWithStatus(c.status), c.card) << c.status;
        EXPECT_EQ(ItemInterationController::icloudStatusIconImageNameWithStatus(c.status), c.icon) << c.status;
        EXPECT_EQ(ItemInterationController::iCloudStatusIconStringWithStatus(c.status), c.glyph) << c.status;
    }
    // The thumbnail name is the card name with a device suffix; the phone form is checked before
    // the idiom is switched to Pad.
    EXPECT_EQ(ItemInterationController::iCloudStatusThumbnailWithStatus(32),
              "CardStatusiCloudFileDownloading_iPhone.png");
    setIdiom(platform::DeviceProfile::Idiom::Pad);
    EXPECT_EQ(ItemInterationController::iCloudStatusThumbnailWithStatus(40), "CardStatusiCloudFileInConflict_iPad.png");
    EXPECT_FALSE(ItemInterationController::iCloudStatusThumbnailWithStatus(100));

    // A store not connected is always OK; a connected one asks its layer.
    auto item = newItem();
    // The source answers 33 from the start, so the 100 below shows that its answer does not count
    // until the store is connected.
    ItemInterationController::setDropboxStatusSource([](ItemInterationController&) { return 33u; });
    EXPECT_EQ(item->iCloudStatus(), 100u);
    local()->setIsConnectedToRemoteServer(true);
    EXPECT_EQ(item->iCloudStatus(), 33u);
    EXPECT_EQ(item->iCloudStatusIconString(), "\uF021");
    local()->setIsConnectedToRemoteServer(false);
}

}  // namespace
}  // namespace kestrin::test
