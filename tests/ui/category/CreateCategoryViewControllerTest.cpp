// The category editor and its store picker over a vault of a local, a
// Dropbox and a decoy store: creation, the icon and background grids, the
// protection with the category's own password, the store picker and moves.

#include "ui/category/CreateCategoryViewController.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "items/CategoryEditSave.h"
#include "items/CategoryInteractionController.h"
#include "items/CurrentCategoryManager.h"
#include "items/ItemInterationController.h"
#include "media/UltimImagePickerSettings.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITextField.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/PasswordClass.h"
#include "store/PasswordClassCategory.h"
#include "tests/support/SettleUntil.h"
#include "tests/ui/browse/BrowseWindowFixture.h"
#include "ui/auth/CategoryAuthenticationViewController.h"
#include "ui/auth/LoginScreens.h"
#include "ui/auth/tripin/TriPinScreens.h"
#include "ui/browse/StoryboardNames.h"
#include "ui/category/CategoryEditorOpener.h"
#include "ui/category/ContextPickerController.h"
#include "ui/category/CreateCategoryViewControllerDelegate.h"
#include "ui/edit/IconSelector.h"

namespace kestrin::test {
namespace {

// Keeps each callback as a word in order of arrival, so a test can compare the whole list and
// catch an extra or missing call. The category is kept only for a creation, so `created` stays
// null after an update or a dismissal.
class RecordingEditorDelegate : public CreateCategoryViewControllerDelegate {
public:
    void CreateCategoryViewControllerDidCreateCategory(CreateCategoryViewController&,
                                                       const std::shared_ptr<CategoryInteractionController>& c) override {
        created = c;
        events.push_back("created");
    }
    void CreateCategoryViewControllerDidUpdateCategory(CreateCategoryViewController&,
                                                       const std::shared_ptr<CategoryInteractionController>&) override {
        events.push_back("updated");
    }
    void CreateCategoryViewControllerDidDismiss(CreateCategoryViewController&) override { events.push_back("dismissed"); }
    std::shared_ptr<CategoryInteractionController> created;
    std::vector<std::string> events;
};

class CreateCategoryViewControllerTest : public BrowseWindowTest {
protected:
    // The storyboards are registered before any editor exists, because the editor and the screens
    // it presents are looked up there. The observers start here too, so `posted` covers everything
    // from the set-up on, including what a test does before it calls open().
    void SetUp() override {
        BrowseWindowTest::SetUp();
        LoginScreens::registerStoryboard();
        TriPinScreens::registerScreens();
        CreateCategoryViewController::registerStoryboard();
        auto& center = platform::NSNotificationCenter::defaultCenter();
        // The callback copies the `name` pointer, since the loop variable changes with each turn;
        // holding it by reference would leave both observers with a dead variable.
        for (const char* name : {CreateCategoryViewController::kCategoryProtectionChangedNotification,
                                 kRootControllerRefreshData})
            observers.push_back(center.addObserverForName(
                name, nullptr, [this, name](const platform::NSNotification&) { posted.push_back(name); }));
    }
    // The mover and the background hand-over are static settings that outlast a test, and some
    // tests give them lambdas over their own locals, so both go back to empty. The observers call
    // back into this fixture, and so are dropped before the base class takes the window down.
    void TearDown() override {
        CategoryEditSave::setMover({});
        CategoryEditSave::setBackgroundHandOver({});
        observers.clear();
        editor.reset();
        BrowseWindowTest::TearDown();
    }

    // A null category means creation, any other one means editing. Each call builds a fresh editor
    // and delegate, so a second open() in one test starts with no events, while `posted` keeps
    // growing. The editor becomes the root of a navigation controller, which top() and presented()
    // go through, so neither may be called before open().
    void open(const std::shared_ptr<CategoryInteractionController>& category) {
        editor = std::make_shared<CreateCategoryViewController>();
        delegate = std::make_shared<RecordingEditorDelegate>();
        editor->setCreationMode(category == nullptr);
        editor->setCatIC(category);
        editor->setDelegate(delegate);
        show(std::make_shared<platform::UINavigationController>(editor));
        settle(1);
    }
    std::shared_ptr<platform::UIViewController> top() { return editor->navigationController()->topViewController(); }
    long postedCount(const std::string& name) const { return std::count(posted.begin(), posted.end(), name); }
    // What the editor presents: its navigation controller presents for it.
    std::shared_ptr<platform::UIViewController> presented() {
        return editor->navigationController()->presentedViewController();
    }
    // Saves run after the HUD shows, which a worker hands back to the main
    // queue: the clock moves on, whenever nothing else is due, until `done` holds.
    static void settleUntil(const std::function<bool()>& done) {
        // The full qualification is needed: inside the class the plain name would find this method
        // and not the shared helper. A timeout fails the expectation but does not end the test, so
        // the lines after a wait still run and show what was reached.
        EXPECT_TRUE(kestrin::test::settleUntil(done, kPumpTimeoutSeconds, kClockStep));
    }
    static constexpr double kClockStep = 0.1;
    // A category of the local store holding `count` real web logins, committed with their files.
    std::shared_ptr<CategoryInteractionController> categoryWithLogins(const std::string& id, int count) {
        // The category is stored first, because every login below is created into a category that
        // is looked up again by its id.
        addCategory(*local(), id, 3.0);
        save(*local());
        for (int n = 0; n < count; ++n) {
            // A login that could not be created is null, and the `item &&` checks below turn that
            // into failed expectations instead of a crash.
            auto item = ItemInterationController::createNewItemInterationControllerIntoCatIC(localCategory(id),
                                                                                             templateIC());
            EXPECT_TRUE(item && item->setTitle(std::string("Login ") + std::to_string(n)));
            EXPECT_TRUE(item && item->commitChangesWithChangeNotification(false));
        }
        // The category is looked up once more after the commits, so the caller gets it with its
        // logins and not as it was before the loop.
        return localCategory(id);
    }
    // Gives null when there is no such category. The move test relies on that to show that a moved
    // category has left its old store.
    std::shared_ptr<CategoryInteractionController> localCategory(const std::string& id = "L-A") {
        return categoryIC(id);
    }
    // Creates the folder when needed and returns the full path. A picture that cannot be written
    // fails the test with the writer's own error text, but lets it go on.
    std::filesystem::path picture(const std::string& file) {
        const auto folder = screenshotsFolder() / "ui-category";
        std::filesystem::create_directories(folder);
        std::string error;
        EXPECT_TRUE(presenter.writeScreenshot((folder / file).string(), &error)) << error;
        return folder / file;
    }

    std::shared_ptr<CreateCategoryViewController> editor;
    std::shared_ptr<RecordingEditorDelegate> delegate;
    std::vector<std::shared_ptr<platform::NotificationObserver>> observers;
    // Names in order of posting, never cleared during a test, so counts are totals since SetUp and
    // back() is the latest one.
    std::vector<std::string> posted;
};

TEST_F(CreateCategoryViewControllerTest, ANewCategoryGetsTheDefaultsTheTitleAndLandsInTheChosenStore) {
    open(nullptr);
    // The name field has the focus as soon as the editor opens, which is why the typing below
    // needs no tap on it first.
    EXPECT_TRUE(editor->categoryName()->isFirstResponder());
    EXPECT_EQ(editor->iconName(), CreateCategoryViewController::kDefaultIconName);
    EXPECT_EQ(editor->backgroundName(), CreateCategoryViewController::kDefaultBackgroundName);
    EXPECT_FALSE(editor->categoryDoubleProtectionSwitch()->isOn());
    EXPECT_TRUE(editor->showsSynchronizationRow());
    runCommand("type Garden", 0);
    picture("category-editor.png");
    runCommand("tap Save", 0);
    // The save is still running when the tap returns, so the test waits for the delegate's first
    // event before it looks at any result.
    settleUntil([&] { return !delegate->events.empty(); });
    // Comparing the whole list also shows that creating does not report a dismissal or an update
    // on top.
    ASSERT_EQ(delegate->events, std::vector<std::string>{"created"});
    auto created = delegate->created;
    ASSERT_TRUE(created);
    EXPECT_EQ(created->localizedName(), "Garden");
    EXPECT_EQ(created->iconName(), CreateCategoryViewController::kDefaultIconName);
    EXPECT_EQ(created->backgroundForiPad(), CreateCategoryViewController::kDefaultBackgroundName);
    EXPECT_FALSE(created->isDoubleProtected());
    // No store was picked in this test, so the category has to land in the default one, the local
    // store.
    EXPECT_EQ(created->context()->name(), local()->name());
    // Saving also makes the new category the current one. The ids are compared, so the manager may
    // hold a different object for the same category.
    EXPECT_EQ(CurrentCategoryManager::sharedInstance()->category()->catID(), created->catID());
}

TEST_F(CreateCategoryViewControllerTest, CreatedInTheDecoyVaultACategoryLandsInTheDecoyStoreAndSection) {
    // The decoy state is switched on before the editor is opened, so the editor is built and shown
    // entirely within it.
    ContextManagement::sharedInstance()->setFakeSafeState(true);
    open(nullptr);
    EXPECT_FALSE(editor->showsSynchronizationRow());
    EXPECT_EQ(windowText().find("Synchronization"), std::string::npos);
    runCommand("type Hidden", 0);
    runCommand("tap Save", 0);
    settleUntil([&] { return !delegate->events.empty(); });
    ASSERT_TRUE(delegate->created);
    // With the store row hidden nobody can choose a store here, so the decoy store has to come
    // from the vault's state alone.
    EXPECT_EQ(delegate->created->context()->name(), decoy->name());
    EXPECT_EQ(CurrentCategoryManager::sharedInstance()->category()->catID(), delegate->created->catID());
    // The state belongs to a shared instance that outlives this test, so it is switched back for
    // the tests that follow.
    ContextManagement::sharedInstance()->setFakeSafeState(false);
}

TEST_F(CreateCategoryViewControllerTest, TheIconAndBackgroundComeFromTheirGrids) {
    open(nullptr);
    runCommand("tap Icon", 1);
    auto icons = std::dynamic_pointer_cast<IconSelector>(top());
    ASSERT_TRUE(icons);
    ASSERT_FALSE(icons->icons().empty());
    picture("icon-grid.png");
    // The grid takes a zero-based index: with 12 icons this presses number 11, the last. The check
    // for an empty list above keeps the index from becoming -1.
    icons->buttonClicked(static_cast<long>(icons->icons().size()) - 1);
    settle(1);
    // A choice closes the grid by itself. `icons` still holds the grid after it has left the
    // stack, so its list can be read below.
    EXPECT_EQ(top(), editor);
    EXPECT_EQ(editor->iconName(), icons->icons().back());

    runCommand("tap Choose Background", 1);
    auto backgrounds = std::dynamic_pointer_cast<IconSelector>(top());
    ASSERT_TRUE(backgrounds);
    ASSERT_FALSE(backgrounds->icons().empty());
    backgrounds->buttonClicked(0);
    settle(1);
    EXPECT_EQ(top(), editor);
    // The background grid lists miniatures, but the editor keeps the name of the full picture, so
    // the choice is translated before the comparison. The fixed example below shows the rule:
    // `_SM` before the extension is dropped.
    EXPECT_EQ(editor->backgroundName(), CreateCategoryViewController::getFileForMiniature(backgrounds->icons().front()));
    EXPECT_EQ(CreateCategoryViewController::getFileForMiniature("Sea_Landscape_ItemsBg_SM.jpg"),
              "Sea_Landscape_ItemsBg.jpg");
}

// Stands in for the picture picker: keeps what the editor set.
class RecordingPicker : public platform::UIViewController, public UltimImagePickerSettings {
public:
    // The delegate is not kept, because no picture is ever chosen through this picker; the tests
    // only read what it was given.
    void setDelegate(const std::weak_ptr<UltimImagePickerDelegate>&) override {}
    void setSearchCriteria(std::string text) override { searchCriteria = std::move(text); }
    void setIconsList(std::vector<std::string> names) override { icons = std::move(names); }
    void setUseIcons(bool use) override { useIcons = use; }
    void setUseGoogleSuggestions(bool use) override { useGoogleSuggestions = use; }
    void setEnableClearImage(bool) override {}
    // Optional so that a value never set differs from an empty search. The untitled cases expect
    // an empty text, and an editor that forgot the call would fail them. `useGoogleSuggestions`
    // tells false from never set in the same way.
    std::optional<std::string> searchCriteria;
    std::vector<std::string> icons;
    bool useIcons = false;
    std::optional<bool> useGoogleSuggestions;
};

TEST_F(CreateCategoryViewControllerTest, ThePicturePickerSearchesTheTitleWithIconAndNothingForNoTitle) {
    std::shared_ptr<RecordingPicker> picker;
    // The editor finds its picker by storyboard name, so registering this scene makes it present a
    // RecordingPicker. The factory writes to the local `picker`, which is why the scene is
    // unregistered before the test returns.
    platform::UIStoryboard::registerScene(
        UltimImagePickerSettings::kStoryboardName, "navigation",
        [&picker](platform::UIStoryboard&) {
            picker = std::make_shared<RecordingPicker>();
            return std::make_shared<platform::UINavigationController>(picker);
        },
        true);
    struct Case {
        std::string title;
        std::string search;
        bool suggestions;
    };
    // With the title "Passport" the search is "Passport icon" and suggestions are on. An empty
    // title and the untouched placeholder both give an empty search with suggestions off, so the
    // placeholder counts as no title at all.
    const Case cases[] = {
        {"Passport", "Passport icon", true},
        {"", "", false},
        // The placeholder name of a category not yet named.
        {platform::NSLocalizedString("New Category"), "", false},
    };
    open(nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        editor->categoryName()->setText(c.title);
        EXPECT_EQ(editor->googleInitialSearchCriteria(), c.search);
        editor->categoryIconPressed();
        settle(1);
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->searchCriteria, c.search);
        EXPECT_EQ(picker->useGoogleSuggestions, c.suggestions);
        EXPECT_TRUE(picker->useIcons);
        // The picker is offered the full list of category icons whatever the title is; only the
        // search and the suggestions depend on it.
        EXPECT_EQ(picker->icons, CategoryInteractionController::catIconAvailable());
        // The picker has to be gone before the next case presents another one from the same
        // navigation controller.
        editor->navigationController()->dismissViewControllerAnimated(false, nullptr);
        settle(1);
        // Emptied so that the check for a picker in the next case can pass only if the factory ran
        // again.
        picker.reset();
    }
    platform::UIStoryboard::unregisterStoryboard(UltimImagePickerSettings::kStoryboardName);
}

TEST_F(CreateCategoryViewControllerTest, ABackgroundForAnExistingCategoryIsSavedAtOnceAndHandedToTheExtension) {
    auto category = localCategory();
    CurrentCategoryManager::sharedInstance()->setCurrentCategoryIC(category);
    std::vector<std::string> handed;
    // Records the hand-over in place of the real one. The list is a local of this test, and
    // TearDown removes the callback that refers to it.
    CategoryEditSave::setBackgroundHandOver([&](const std::string& background) { handed.push_back(background); });
    open(category);
    runCommand("tap Choose Background", 1);
    auto backgrounds = std::dynamic_pointer_cast<IconSelector>(top());
    ASSERT_TRUE(backgrounds);
    ASSERT_FALSE(backgrounds->icons().empty());
    backgrounds->buttonClicked(0);
    // Done or Save is never tapped here: the return to the editor is the only signal awaited, and
    // the background must be stored by then.
    settleUntil([&] { return top() == editor; });
    EXPECT_EQ(top(), editor);
    const std::string chosen = CreateCategoryViewController::getFileForMiniature(backgrounds->icons().front());
    // The category is looked up again instead of being read from the editor, so the check is on
    // what the save left behind.
    EXPECT_EQ(localCategory()->backgroundForiPad(), chosen);
    // The extension is told exactly once, and with the full picture's name, not the miniature's.
    EXPECT_EQ(handed, std::vector<std::string>{chosen});
    // The editor is still open, so saving the background counts neither as an update nor as a
    // dismissal for the delegate.
    EXPECT_TRUE(delegate->events.empty());
}

TEST_F(CreateCategoryViewControllerTest, InCreationTheSwitchTogglesWithoutAnyPassword) {
    open(nullptr);
    // These tests move the switch and then call its handler themselves. The order matters, as the
    // handler has to find the switch in its new position.
    editor->categoryDoubleProtectionSwitch()->setOn(true);
    editor->categoryDoubleProtectionStatusChanged();
    EXPECT_FALSE(presented());
    // The name field is given the focus again after the switch was used, so that the typed title
    // goes into it.
    ASSERT_TRUE(editor->categoryName()->becomeFirstResponder());
    runCommand("type Vault", 0);
    runCommand("tap Save", 0);
    settleUntil([&] { return !delegate->events.empty(); });
    ASSERT_TRUE(delegate->created);
    // The position of the switch is carried into the category only by the save.
    EXPECT_TRUE(delegate->created->isDoubleProtected());
}

TEST_F(CreateCategoryViewControllerTest, TurningProtectionOffAsksThatCategorysPasswordThenSavesAndPosts) {
    auto category = localCategory();
    CurrentCategoryManager::sharedInstance()->setCurrentCategoryIC(category);
    category->setDoubleProtected(true);
    ASSERT_TRUE(PasswordClass::categoryPassword()->saveUserPassword(std::string("4821"), std::string("FourDigit"), "q1",
                                                                     "a1", "q2", "a2"));
    ASSERT_TRUE(category->commitChangesWithChangeNotification(false));
    // The password decides which way the handler goes: with one it asks for confirmation, without
    // one it starts the set-up that the next test covers.
    ASSERT_TRUE(category->isPasswordSetup());
    open(category);
    EXPECT_TRUE(editor->categoryDoubleProtectionSwitch()->isOn());
    editor->categoryDoubleProtectionSwitch()->setOn(false);
    editor->categoryDoubleProtectionStatusChanged();
    settle(1);
    // The switch jumps back to on while the password is being asked, so it keeps showing the
    // stored state until the change is confirmed.
    EXPECT_TRUE(editor->categoryDoubleProtectionSwitch()->isOn());
    auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(presented());
    ASSERT_TRUE(navigation);
    auto screen = std::dynamic_pointer_cast<CategoryAuthenticationViewController>(navigation->topViewController());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->mode(), CategoryAuthenticationViewController::Confirm);
    EXPECT_EQ(screen->catIC(), category);
    // Nothing is told before the password is confirmed. This also needs the commit above to stay
    // silent, hence its false argument.
    EXPECT_TRUE(posted.empty());

    // The success callback is called directly, with the password saved above, so no digits are
    // entered on the screen itself.
    editor->userDidAuthenticateSuccessfully(*screen, "4821");
    // The notification serves as the sign that the save has finished. The wait accepts one or
    // more, and the exact count is checked at the end.
    settleUntil([&] { return postedCount(CreateCategoryViewController::kCategoryProtectionChangedNotification) > 0; });
    EXPECT_FALSE(presented());
    EXPECT_FALSE(editor->categoryDoubleProtectionSwitch()->isOn());
    EXPECT_FALSE(localCategory()->isDoubleProtected());
    // The commit refreshes the lists; the protection change is told once.
    EXPECT_EQ(postedCount(CreateCategoryViewController::kCategoryProtectionChangedNotification), 1);
}

TEST_F(CreateCategoryViewControllerTest, TurningProtectionOnWithoutAPasswordStartsItsSetUpFirst) {
    auto category = localCategory();
    ASSERT_FALSE(category->isPasswordSetup());
    open(category);
    editor->categoryDoubleProtectionSwitch()->setOn(true);
    editor->categoryDoubleProtectionStatusChanged();
    settle(1);
    // As when turning protection off, the switch goes back to its old position until the password
    // screen reports success.
    EXPECT_FALSE(editor->categoryDoubleProtectionSwitch()->isOn());
    auto navigation = std::dynamic_pointer_cast<platform::UINavigationController>(presented());
    ASSERT_TRUE(navigation);
    auto screen = std::dynamic_pointer_cast<CategoryAuthenticationViewController>(navigation->topViewController());
    ASSERT_TRUE(screen);
    // Setup and not Confirm, because there is no category password yet to compare with.
    EXPECT_EQ(screen->mode(), CategoryAuthenticationViewController::Setup);
    editor->userDidAuthenticateSuccessfully(*screen, "4821");
    settleUntil([&] { return postedCount(CreateCategoryViewController::kCategoryProtectionChangedNotification) > 0; });
    EXPECT_TRUE(editor->categoryDoubleProtectionSwitch()->isOn());
    EXPECT_TRUE(localCategory()->isDoubleProtected());
    // The commit refreshes the lists; the protection change is told once.
    EXPECT_EQ(postedCount(CreateCategoryViewController::kCategoryProtectionChangedNotification), 1);
}

TEST_F(CreateCategoryViewControllerTest, TheStorePickerTicksAndWritesTheDefaultStore) {
    // Only stores linked to their remote side are offered, beside the local one.
    dropbox->setIsConnectedToRemoteServer(true);
    open(localCategory());
    runCommand("tap Synchronization", 1);
    auto picker = std::dynamic_pointer_cast<ContextPickerController>(top());
    ASSERT_TRUE(picker);
    ASSERT_GE(picker->contentData().size(), 2u);
    EXPECT_TRUE(picker->isStoreTicked(*local()));
    EXPECT_FALSE(picker->isStoreTicked(*dropbox));
    // The row is worked out from the store's place in the list, so the test does not depend on the
    // order of the stores: if Dropbox is the second entry, row 1 of section 0 is selected.
    picker->tableViewDidSelectRowAtIndexPath(*picker->tableView(), platform::NSIndexPath::indexPathForRow(
        static_cast<long>(std::find(picker->contentData().begin(), picker->contentData().end(), dropbox) -
                          picker->contentData().begin()), 0));
    settle(1);
    EXPECT_EQ(top(), editor);
    EXPECT_EQ(editor->selectedContext(), dropbox);
    // Picking a store writes it as the default at once, under its name, before anything is saved
    // in the editor.
    EXPECT_EQ(platform::NSUserDefaults::standardUserDefaults()->stringForKey("defaultSynchronizationLocation"),
              dropbox->name());
    // Cancelling keeps the default store chosen.
    runCommand("tap Cancel", 1);
    EXPECT_EQ(delegate->events, std::vector<std::string>{"dismissed"});
    EXPECT_EQ(ContextManagement::sharedInstance()->defaultSynchronizationContext()->name(), dropbox->name());
}

TEST_F(CreateCategoryViewControllerTest, SavingToAnotherStoreMovesTheItemsAndAFailedMoveIsReported) {
    auto category = categoryWithLogins("L-M", 2);
    ASSERT_TRUE(category);
    const size_t items = category->itemInCategory().size();
    ASSERT_EQ(items, 2u);
    open(category);
    // The editor is told of the choice directly. The picker passed along is a new one that was
    // never shown, as only the store matters here.
    editor->ContextPickerControllerDidSelectContext(*std::make_shared<ContextPickerController>(), dropbox);
    // An existing category is finished with Done, where a new one uses Save.
    runCommand("tap Done", 0);
    settleUntil([&] { return !delegate->events.empty(); });
    ASSERT_EQ(delegate->events, std::vector<std::string>{"updated"});
    // The editor is asked for its category again, since the mover hands back the category to use
    // after a move and `category` is the one from before it.
    EXPECT_EQ(editor->catIC()->context()->name(), dropbox->name());
    EXPECT_EQ(editor->catIC()->itemInCategory().size(), items);
    // The category is gone from the local store, so this was a move and not a copy.
    EXPECT_FALSE(localCategory("L-M"));
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back(), kRootControllerRefreshData);
    // The lists are refreshed after a move, but its protection has not changed and nothing may
    // claim so.
    EXPECT_EQ(postedCount(CreateCategoryViewController::kCategoryProtectionChangedNotification), 0);

    // A move that fails leaves the category where it is and says so.
    auto other = localCategory(kCategoryID);
    // This mover reports failure at once and hands back the same category, so nothing is moved and
    // the editor's handling of the failure is all that runs.
    CategoryEditSave::setMover([](CategoryInteractionController& c, const std::shared_ptr<ContextObject>&,
                                  const std::function<void(bool, std::shared_ptr<CategoryInteractionController>)>& done) {
        done(false, c.shared_from_this());
    });
    open(other);
    editor->ContextPickerControllerDidSelectContext(*std::make_shared<ContextPickerController>(), dropbox);
    runCommand("tap Done", 0);
    settleUntil([&] { return windowText().find("could not be moved") != std::string::npos; });
    // open() made a new delegate, so the "updated" event of the first move is not in this list.
    EXPECT_TRUE(delegate->events.empty());
    EXPECT_EQ(other->context()->name(), local()->name());
    // The editor also drops the chosen store and shows the one where the category still is.
    EXPECT_EQ(editor->selectedContext()->name(), local()->name());
    EXPECT_NE(windowText().find("could not be moved"), std::string::npos);
}

TEST_F(CreateCategoryViewControllerTest, TheListOpensTheEditorThroughItsOpener) {
    auto scene = platform::UIStoryboard::storyboardWithName(kMainStoryboard)
                     ->instantiateViewControllerWithIdentifier(CreateCategoryViewController::kStoryboardIdentifier);
    ASSERT_TRUE(CategoryEditorOpener::prepare(scene, nullptr));
    auto created = std::dynamic_pointer_cast<CreateCategoryViewController>(scene);
    ASSERT_TRUE(created);
    EXPECT_TRUE(created->creationMode());
    auto category = localCategory();
    // The same scene is prepared a second time, so the opener has to switch the mode back as well
    // as set the category.
    ASSERT_TRUE(CategoryEditorOpener::prepare(scene, category));
    EXPECT_FALSE(created->creationMode());
    EXPECT_EQ(created->catIC(), category);
    // A screen that is no category editor is refused with false, which tells the caller that
    // nothing was prepared.
    EXPECT_FALSE(CategoryEditorOpener::prepare(std::make_shared<platform::UIViewController>(), category));
}

}  // namespace
}  // namespace kestrin::test
