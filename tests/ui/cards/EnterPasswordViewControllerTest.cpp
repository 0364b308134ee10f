// The key screen of the PDF of all cards: which keys it accepts, what the
// return key does, the export handed to the delivery screen under the typed
// key, a failed export, and Cancel.
#include "ui/cards/EnterPasswordViewController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "media/ExportDeliveryScreen.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITextField.h"
#include "store/EncFileManagement.h"
#include "store/ErrorManagement.h"
#include "tests/support/SettleUntil.h"
#include "tests/ui/browse/BrowseWindowBase.h"
#include "tests/ui/cards/ItemImagesFixture.h"
#include "tests/ui/cards/PopplerText.h"
#include "ui/common/BackupStoryboardNames.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;

// Stands in for the delivery screen: records what it is handed.
class RecordingDelivery : public platform::UIViewController, public ExportDeliveryScreen {
public:
    void setBackupFileURL(const fs::path& url) override { file = url; }
    void setIsPDFExport(bool isPDFExport) override { pdf = isPDFExport; }
    // Stays empty until the screen hands a file over, so a delivery screen that was shown without
    // a file can be told from one that got its path.
    std::optional<fs::path> file;
    bool pdf = false;
};

// The key screen in a navigation controller presented over a host screen,
// over a vault holding one card.
class EnterPasswordViewControllerTest : public BrowseWindowBase<ItemImagesTest> {
protected:
    // The order matters: the scenes are registered before a screen is instantiated from them, and
    // the host is on display before it presents the navigation controller. The recording screen is
    // registered under the delivery scene's name, so the code under test reaches it by its normal
    // route.
    void SetUp() override {
        BrowseWindowBase::SetUp();
        EnterPasswordViewController::registerStoryboard();
        platform::UIStoryboard::registerScene(kBackupStoryboardName,
                                              kBackupDeliveryScene,
                                              [](platform::UIStoryboard&) { return std::make_shared<RecordingDelivery>(); });
        // The title "T-Water" is searched for later in the exported text.
        ASSERT_TRUE(committedLogin("T-Water", "ann.home", "drip-Drop-42", "https://water.example.org", ""));
        show(host);
        auto board = platform::UIStoryboard::storyboardWithName(EnterPasswordViewController::kStoryboardName);
        ASSERT_TRUE(board);
        screen = std::dynamic_pointer_cast<EnterPasswordViewController>(
            board->instantiateViewControllerWithIdentifier(EnterPasswordViewController::kStoryboardIdentifier));
        ASSERT_TRUE(screen);
        navigation = std::make_shared<platform::UINavigationController>(screen);
        host->presentViewController(navigation, false);
        // Gives the presentation time to finish, since the tests look at the chain of presented
        // screens.
        settle(1);
    }
    void TearDown() override {
        // The screen is null if an assertion in SetUp ended it early. The file goes before the
        // base class tears down, and the error code keeps a failed removal from throwing.
        if (screen && screen->exportedFile()) {
            std::error_code ec;
            fs::remove(*screen->exportedFile(), ec);
        }
        BrowseWindowBase::TearDown();
    }
    void type(const std::shared_ptr<platform::UITextField>& field, const std::string& text) {
        // The change handler is called by hand after the text is set, so that the button and the
        // strength label follow as they would after typing.
        field->setText(text);
        screen->textDidChanged(*field);
    }
    // The alert over everything, if any.
    std::shared_ptr<platform::UIAlertController> alert() const {
        // Follows the presented screens from the host to the topmost one. With no alert up, that
        // is the navigation controller, the cast fails and the answer is null.
        std::shared_ptr<platform::UIViewController> top = host;
        while (top && top->presentedViewController()) top = top->presentedViewController();
        return std::dynamic_pointer_cast<platform::UIAlertController>(top);
    }
    // Waits for the export to end: a delivery screen, or the failure's report.
    std::shared_ptr<RecordingDelivery> delivery() {
        // Either outcome ends the wait, so a failed export does not run to the time limit. Reports
        // left from an earlier export would end it at once, so a test that exports repeatedly has
        // to clear them first.
        EXPECT_TRUE(settleUntil([&] {
            settle(0.1);
            return std::dynamic_pointer_cast<RecordingDelivery>(navigation->topViewController()) ||
                   !ErrorManagement::recordedReports().empty();
        }, 60));
        // Null here means that the export ended without a delivery screen, either by a report or
        // by the time running out.
        return std::dynamic_pointer_cast<RecordingDelivery>(navigation->topViewController());
    }

    std::shared_ptr<platform::UIViewController> host = std::make_shared<platform::UIViewController>();
    std::shared_ptr<EnterPasswordViewController> screen;
    std::shared_ptr<platform::UINavigationController> navigation;
};

TEST_F(EnterPasswordViewControllerTest, NextWaitsForNoKeyOrAConfirmedOneAndTheStrengthFollowsTheKey) {
    EXPECT_EQ(screen->securityLevel()->text(), "-");
    EXPECT_EQ(screen->title(), EnterPasswordViewController::kTitle);
    EXPECT_EQ(screen->confirmationButton()->title(), "Next");
    struct Case {
        const char* key;
        const char* confirmation;
        bool good;
    };
    // The wrong confirmations are near misses: one differs just in the case of the S, the other
    // lacks the final digit. The comparison must therefore be exact, not case-blind or by prefix.
    const Case cases[] = {
        {"", "", true},
        {"", "left over", true},  // no key wanted, whatever the confirmation holds
        {"river-Stone-91", "", false},
        {"river-Stone-91", "river-stone-91", false},
        {"river-Stone-91", "river-Stone-9", false},
        {"river-Stone-91", "river-Stone-91", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " / " + c.confirmation);
        // The confirmation is typed first, so for a moment it stands beside the key of the
        // previous case. The state is checked after both fields have changed, and the key field's
        // change must be enough to bring the button up to date.
        type(screen->confirmKeyTextField(), c.confirmation);
        type(screen->keyTextField(), c.key);
        EXPECT_EQ(screen->passwordsAreGood(), c.good);
        EXPECT_EQ(screen->confirmationButton()->isEnabled(), c.good);
        const std::string level = screen->securityLevel()->text().value_or("");
        if (std::string(c.key).empty()) {
            EXPECT_EQ(level, "-");
        } else {
            EXPECT_NE(level, "-");
            // The label is shown in capitals, so no lower-case letter may appear. The cast is
            // needed because islower is undefined for negative char values, which bytes of
            // non-ASCII text can have.
            for (char ch : level) EXPECT_FALSE(std::islower(static_cast<unsigned char>(ch))) << level;
        }
    }
}

TEST_F(EnterPasswordViewControllerTest, ReturnOnAnUnconfirmedKeyMovesOnThenSaysWhatIsWrong) {
    type(screen->keyTextField(), "river-Stone-91");
    // With the confirmation still empty, return on the first field just moves the focus. The
    // mismatch is reported when return is pressed in the confirmation field. Both calls answer
    // false.
    EXPECT_FALSE(screen->textFieldShouldReturn(*screen->keyTextField()));
    EXPECT_TRUE(screen->confirmKeyTextField()->isFirstResponder()) << "on to the confirmation";
    EXPECT_FALSE(alert());
    type(screen->confirmKeyTextField(), "river-stone");
    EXPECT_FALSE(screen->textFieldShouldReturn(*screen->confirmKeyTextField()));
    // The alert needs a moment to be presented before alert() can find it at the top.
    settle(1);
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), "Error");
    EXPECT_EQ(alert()->message(), EnterPasswordViewController::kMismatchMessage);
    EXPECT_FALSE(screen->exportedFile()) << "nothing is exported";
}

TEST_F(EnterPasswordViewControllerTest, TheExportIsHandedOnUnderTheTypedKey) {
    struct Case {
        const char* name;
        const char* key;
        bool fromKeyboard;
    };
    // All cases run on the same screen one after the other, so a second and a third export must
    // work after a finished one.
    const Case cases[] = {
        {"a key, by Next", "river-Stone-91", false},
        {"a key, by the return key", "river-Stone-91", true},
        {"no key", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A report or a delivery screen from the previous case would satisfy delivery()
        // immediately, so both are removed before the next export starts.
        ErrorManagement::clearRecordedReports();
        navigation->popToRootViewControllerAnimated(false);
        settle(1);
        type(screen->keyTextField(), c.key);
        type(screen->confirmKeyTextField(), c.key);
        if (c.fromKeyboard) {
            // Return on a confirmed key starts the export itself, without a call to
            // createAndSharePDF from the test.
            EXPECT_FALSE(screen->textFieldShouldReturn(*screen->confirmKeyTextField()));
        } else {
            screen->createAndSharePDF();
        }
        auto shown = delivery();
        ASSERT_TRUE(shown) << (ErrorManagement::recordedReports().empty() ? std::string()
                                                                           : ErrorManagement::recordedReports()[0].message);
        ASSERT_TRUE(shown->file);
        EXPECT_TRUE(shown->pdf);
        // The path the screen keeps and the path it hands on must be the same, as TearDown removes
        // the file by the screen's copy.
        EXPECT_EQ(screen->exportedFile(), shown->file);
        EXPECT_EQ(shown->file->parent_path(), EncFileManagement::dirTemp());
        EXPECT_EQ(shown->file->filename().string().rfind("KestrinAllItems-", 0), 0u) << *shown->file;
        if (c.fromKeyboard) {
            EXPECT_FALSE(screen->keyTextField()->isEnabled()) << "the fields are frozen";
        }
        // The key opens the file; without it, it stays shut.
        EXPECT_TRUE(popplerText(*shown->file, c.key).opened);
        // A file without a key must open with no password and also show the card from SetUp, so an
        // empty document would not pass. With a key, opening without it has to fail.
        if (std::string(c.key).empty()) {
            EXPECT_NE(popplerText(*shown->file, nullptr).text.find("T-Water"), std::string::npos);
        } else {
            EXPECT_FALSE(popplerText(*shown->file, nullptr).opened);
        }
    }
}

TEST_F(EnterPasswordViewControllerTest, AFailedExportSaysSoAndHandsNothingOn) {
    // The temporary folder cannot be made: a file holds its place.
    const fs::path temp = EncFileManagement::dirTemp();
    std::error_code ec;
    fs::remove_all(temp, ec);
    // The unnamed stream is closed at the end of the statement, so the file is in place before the
    // export begins.
    std::ofstream(temp) << "in the way";
    screen->createAndSharePDF();
    // The wait ends through the recorded report here, and the null answer shows that no delivery
    // screen was pushed.
    EXPECT_FALSE(delivery());
    const auto reports = ErrorManagement::recordedReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].message, PDFGenerator::kFailureMessage);
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_FALSE(screen->exportedFile());
    EXPECT_TRUE(screen->confirmationButton()->isEnabled()) << "another try";
    // Clears the way again, so that the folder can be made by whatever runs next.
    fs::remove(temp, ec);
}

TEST_F(EnterPasswordViewControllerTest, CancelClosesTheScreenWithoutAnExport) {
    // The key is left unconfirmed on purpose: Cancel has to work in a state in which Next is
    // disabled.
    type(screen->keyTextField(), "river-Stone-91");
    screen->cancelButtonPressed();
    ASSERT_TRUE(settleUntil([&] {
        settle(0.1);
        // The host is asked because it presented the navigation controller, so its presented
        // screen becomes null once the dismissal is complete.
        return host->presentedViewController() == nullptr;
    }));
    EXPECT_FALSE(screen->exportedFile());
    EXPECT_TRUE(ErrorManagement::recordedReports().empty());
}

}  // namespace
}  // namespace kestrin::test
