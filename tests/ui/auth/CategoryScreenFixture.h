/*
 * Prepares an unlocked vault with one saved category, and supplies the helpers that category and
 * decoy screen tests share. SetUp goes from the main passcode to the category manager, the chooser
 * factory, the category and finally the window, because later steps use earlier ones. Much of this
 * is static or shared state, so TearDown clears it before the base class finishes. Tests type
 * through typePin and typeAnswer and read results back with freshCategory.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "crypto/PasswordTypes.h"
#include "items/CategoryInteractionController.h"
#include "items/CategoryPasswordBridge.h"
#include "items/CurrentCategoryManager.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/coredata/NSPredicate.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "store/CATEGORY.h"
#include "store/ContextObject.h"
#include "store/PasswordClassCategory.h"
#include "tests/ui/auth/LoginScreenFixture.h"
#include "ui/auth/ChooseLoginTypeViewControllerDelegate.h"

namespace kestrin::test {

// A stand-in for the login-type chooser of the set-up flows: one button per
// type, titled "Use <type>".
class ChooserStandIn : public platform::UIViewController {
public:
    // Holds the delegate weakly, so the chooser does not keep its owner alive.
    explicit ChooserStandIn(std::weak_ptr<ChooseLoginTypeViewControllerDelegate> delegate)
        : delegate_(std::move(delegate)) {}
    void viewDidLoad() override {
        double y = 40;
        // One button for each of three types, 50 points apart at y = 40, 90 and 140. The title
        // carries the type's stored name, which gives tests commands such as "tap Use
        // FourDigitController".
        for (const char* type : {PasswordTypes::kFourDigit, PasswordTypes::kLongPassword, PasswordTypes::kPatternLock}) {
            auto button = platform::UIButton::buttonWithType(platform::UIButtonType::System);
            button->setFrame(platform::CGRectMake(20, y, 280, 40));
            button->setTitle("Use " + std::string(type), platform::UIControlStateNormal);
            // The handler captures its own copies of the delegate and the type instead of `this`,
            // so it does not depend on the chooser's lifetime. If the delegate is gone by the time
            // of the tap, the lock fails and nothing happens.
            std::weak_ptr<ChooseLoginTypeViewControllerDelegate> delegate = delegate_;
            const std::string chosen = type;
            button->addTarget(nullptr, "choose", [delegate, chosen](platform::UIControl&) {
                if (auto d = delegate.lock()) d->loginTypeViewControllerDidChoosePasswordType(chosen);
            }, platform::UIControlEventTouchUpInside);
            view()->addSubview(button);
            y += 50;
        }
    }

private:
    std::weak_ptr<ChooseLoginTypeViewControllerDelegate> delegate_;
};

// An unlocked vault (main passcode "2468") with one double-protected category
// "CAT-A" that has no password yet and is the current category; the chooser
// stand-in is registered. Screens are presented over a plain host screen.
class CategoryScreenTest : public LoginScreenTest {
protected:
    static constexpr const char* kCategoryID = "CAT-A";

    void SetUp() override {
        LoginScreenTest::SetUp();
        setUpMainPasscode(false);
        // Must succeed before the category is added, as the vault has to be open for its store to
        // be used.
        ASSERT_TRUE(AuthenticationManagement::authenticateWithMainPassword(kPasscode));
        // The manager is replaced first and the bridge is then installed on the new instance. The
        // other way round, the bridge would be tied to the instance being dropped.
        CurrentCategoryManager::resetSharedInstance();
        CategoryPasswordBridge::install(CurrentCategoryManager::sharedInstance());
        LoginScreens::setChooseLoginTypeFactory(
            [](int, const std::shared_ptr<ChooseLoginTypeViewControllerDelegate>& delegate) {
                return std::make_shared<ChooserStandIn>(delegate);
            });
        category = addCategory(kCategoryID, true);
        ASSERT_TRUE(category);
        CurrentCategoryManager::sharedInstance()->setCurrentCategoryIC(category);
        host = std::make_shared<platform::UIViewController>();
        window = showInWindow(host);
    }
    void TearDown() override {
        // Undoes the static hooks before the manager goes, so that the next test does not meet
        // this one's chooser or category.
        LoginScreens::setChooseLoginTypeFactory(nullptr);
        PasswordClassCategory::setCurrentCategoryProvider(nullptr);
        CurrentCategoryManager::resetSharedInstance();
        LoginScreenTest::TearDown();
    }

    // A new category of the local store, saved; answers a controller over it.
    static std::shared_ptr<CategoryInteractionController> addCategory(const std::string& id, bool doubleProtected) {
        // Answers null when there is no open store or the save fails, which SetUp turns into a
        // failed assertion.
        auto store = ContextManagement::sharedInstance()->availableDefaultContext();
        if (!store) return nullptr;
        auto record = std::dynamic_pointer_cast<CATEGORY>(
            store->moc()->insertNewObjectForEntityForName(CATEGORY::kEntityName));
        record->setcategoryId(id);
        record->setNAME("Category " + id);
        record->setORDER(1.0);
        record->setIS_MASTER_CODE_PROTECTED(doubleProtected);
        if (!ContextManagement::saveDBForMOC(store->moc())) return nullptr;
        return freshCategory(id);
    }
    // Gives the category a password (no questions) through the password slot.
    static void givePassword(const std::shared_ptr<CategoryInteractionController>& target, const std::string& password) {
        // The password slot works on the current category, so the target is made current for the
        // call and the former one is put back. A failed store is noted with EXPECT, not ASSERT, so
        // the restoring line still runs.
        auto current = CurrentCategoryManager::sharedInstance()->category();
        CurrentCategoryManager::sharedInstance()->setCurrentCategoryIC(target);
        EXPECT_TRUE(PasswordClass::categoryPassword()->setPasswordForTheFirstTime(
            password, std::string(PasswordTypes::kFourDigit), "", "", "", ""));
        CurrentCategoryManager::sharedInstance()->setCurrentCategoryIC(current);
    }
    // A new controller over the category, closed like one the item list makes.
    static std::shared_ptr<CategoryInteractionController> freshCategory(const std::string& id = kCategoryID) {
        auto store = ContextManagement::sharedInstance()->availableDefaultContext();
        auto categories = ContextManagement::sharedInstance()->categoryInContextFile(
            *store, platform::NSPredicate::predicateWithFormat("categoryId == %@", {platform::Value(id)}));
        // Null when no category has the id; otherwise the first match is wrapped.
        if (!categories || categories->empty()) return nullptr;
        return CategoryInteractionController::CategoryInteractionControllerWithCat(categories->front());
    }

    // Taps one digit at a time, so "1234" is four commands, then waits for the submit delay plus
    // `after`. The default leaves time for the shake that follows a wrong code, so another code
    // can be typed straight away.
    void typePin(const std::string& code, double after = LoginDigitViewController::kShakeDuration) {
        for (char digit : code) run(std::string("tap ") + digit);
        settle(LoginDigitViewController::kSubmitDelay + after);
    }
    void typeAnswer(const std::string& text) {
        run("type " + text);
        run("return");
        // Gives the screen time to move to its next question or step before more text is typed.
        settle(0.5);
    }

    // Tests replace this with a freshCategory() result to start again from a closed category.
    std::shared_ptr<CategoryInteractionController> category;
    std::shared_ptr<platform::UIViewController> host;
};

}  // namespace kestrin::test
