/*
 * Shows a grouped table whose rows live in sectionContent_, filled by viewDidLoad and then read by
 * index path when the table asks for counts and cells or reports a tap. loadView finds or builds
 * the header's views, and viewDidLoad sizes, styles and fills them, so the two must run in that
 * order. A tap is resolved to a row, and the row's action string picks the method to run. That
 * method pushes a screen on the navigation controller, hands an address to the system or brings up
 * a mail composer or report from this screen.
 */
#include "shell/AboutController.h"

#include "items/TextFormat.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIImage.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/MFMailComposeViewController.h"
#include "platform/uikit/NibLayout.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "settings/UIFont+kestrin.h"
#include "shell/CreditsTableViewController.h"
#include "shell/DoneResponder.h"
#include "shell/FeedbackMail.h"
#include "shell/ErrorManagementIOSonly.h"
#include "shell/LocalizedText.h"
#include "shell/SupportWebViewController.h"
#include "ui/common/AppearanceManager.h"
#include "ui/common/UIImageView+Colors.h"

namespace kestrin {
namespace {


// Flattens an Info value to a plain string, so storePageAddress can test for an unset one with
// empty().
std::string infoText(const char* key) {
    return platform::NSBundle::mainBundle().objectForInfoDictionaryKey(key).stringOr();
}

// The cast gives null both when no view has the tag and when the view is of another type, so
// loadView needs just one null check per part. The root itself must not be null.
template <class T>
std::shared_ptr<T> outlet(const std::shared_ptr<platform::UIView>& root, long tag) {
    return std::dynamic_pointer_cast<T>(root->viewWithTag(tag));
}

// Keep this list in step with tableViewDidSelectRowAtIndexPath: these are the actions whose
// handlers push a screen, and configureCellAtIndexPath gives their rows the disclosure indicator.
bool pushesAScreen(const std::string& action) {
    return action == AboutController::kActionCredit || action == AboutController::kActionOpenUrl ||
           action == AboutController::kActionStatistics;
}

}  // namespace

// The maker may be empty; displayStatistics tests it before calling it.
AboutController::AboutController(StatisticsScreenMaker makeStatisticsScreen)
    : platform::UITableViewController(platform::UITableViewStyle::Grouped),
      makeStatisticsScreen_(std::move(makeStatisticsScreen)) {}

std::string AboutController::storePageAddress() {
    std::string identifier = infoText(kStoreIdentifierInfoKey);
    // With no identifier in the Info keys the built-in one fills the placeholder, so the address
    // ends in "id1000000001".
    if (identifier.empty()) identifier = kDefaultStoreIdentifier;
    return TextFormat::fillFormat(kStorePageFormat, {identifier});
}

void AboutController::loadView() {
    platform::UITableViewController::loadView();
    platform::Error error;
    auto layout = platform::NibLayout::layoutNamed(kLayoutName, nullptr, &error);
    // A layout that did not load leaves the header null, and the outlets are then not looked up;
    // the check below covers this case together with a missing part.
    auto header = layout ? layout->instantiate() : nullptr;
    std::shared_ptr<platform::UILabel> copyright;
    if (header) {
        versionIcon_ = outlet<platform::UIImageView>(header, kVersionIconTag);
        appName_ = outlet<platform::UILabel>(header, kAppNameTag);
        copyright = outlet<platform::UILabel>(header, kCopyrightTag);
    }
    // One missing part is enough to replace the whole header, including the parts that were found.
    // After this block all three pointers are set, which the lines below and viewDidLoad rely on
    // when they use the icon and the name without a test.
    if (!versionIcon_ || !appName_ || !copyright) {
        DDLogError("AboutController: the layout {} is missing or incomplete: {}", kLayoutName,
                   error.localizedDescription());
        // A plain header with the same parts, so the version still shows.
        header = std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, 320, kHeaderHeight));
        // The frames are laid out for a width of 320: the icon has 110 on either side of its 100,
        // and the labels have 16 on either side of their 288.
        versionIcon_ = std::make_shared<platform::UIImageView>(platform::CGRectMake(110, 20, 100, 100));
        appName_ = std::make_shared<platform::UILabel>(platform::CGRectMake(16, 140, 288, 30));
        copyright = std::make_shared<platform::UILabel>(platform::CGRectMake(16, 180, 288, 50));
        // The vector holds base pointers so that an image view and two labels can go through one
        // loop.
        for (const std::shared_ptr<platform::UIView>& part :
             std::vector<std::shared_ptr<platform::UIView>>{versionIcon_, appName_, copyright})
            header->addSubview(part);
    }
    // The header takes the table's width: the icon stays centred, the texts widen.
    versionIcon_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleLeftMargin |
                                      platform::UIViewAutoresizingFlexibleRightMargin);
    appName_->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth);
    copyright->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth);
    tableViewHeader_ = header;
    copyrightLabel_ = copyright;
}

void AboutController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    auto table = tableView();
    // The frame is set before the header is handed over because a UIKit table takes the header's
    // height from its frame at that point. Widening also triggers the masks set in loadView: on a
    // table 375 wide, the 55 extra points take the plain header's labels from 288 to 343 and its
    // icon from x = 110 to 137.5.
    tableViewHeader_->setFrame(platform::CGRectMake(0, 0, table->bounds().size.width, kHeaderHeight));
    table->setTableHeaderView(tableViewHeader_);
    // The display name is there for a placeholder that the localised title may hold; the key
    // "About" has none itself.
    setTitle(TextFormat::fillFormat(L(kTitleFormat), {infoText("CFBundleDisplayName")}));
    if (auto copyright = copyrightLabel()) {
        copyright->setFont(customCaption1());
        copyright->setTextColor(AppearanceManager::sharedInstance()->disableColor());
    }
    appName_->setFont(customBody());
    appName_->setText(TextFormat::fillFormat(L(kVersionFormat), {infoText("CFBundleVersion")}));
    buildSections();
}

// The order of the pushes is the order on screen, as section and row numbers index straight into
// these vectors: section 0 row 1 is the store page, section 2 row 0 the credits. Clearing first
// keeps a second load from doubling the rows.
void AboutController::buildSections() {
    auto appearance = AppearanceManager::sharedInstance();
    sectionContent_.clear();
    sectionContent_.push_back({
        {L("Facebook Page"), "facebook-tv-icon", appearance->facebookColor(), kActionOpenUrlFullScreen, kFacebookPage},
        {L("Rate on App Store"), "appstore-tv-icon", appearance->settingsColorInfo(), kActionOpenUrlFullScreen,
         storePageAddress()},
        {L("Subscribe to Kestrin mailing list"), "message-tv-icon", appearance->successColor(),
         kActionOpenUrlFullScreen, kMailingListPage},
    });
    // The rows from here on leave the address blank, since their actions do not read it.
    sectionContent_.push_back({{L("Report Bug"), "bug-tv-icon", appearance->dangerColor(), kActionBug, ""}});
    sectionContent_.push_back(
        {{L("Credits"), "credit-tv-icon", appearance->settingsColorAdvanced(), kActionCredit, ""}});
    sectionContent_.push_back(
        {{L("Usage Statistics"), "UsageStats-tv-icon", appearance->settingsColorAdvanced(), kActionStatistics, ""}});
}

// The layout is settled before the reload so that cells are made at the current width. UIKit's
// reload also drops the selection, which clears the highlight of a row that pushed a screen once
// the user comes back.
void AboutController::viewWillAppear(bool animated) {
    platform::UITableViewController::viewWillAppear(animated);
    view()->setNeedsLayout();
    view()->layoutIfNeeded();
    tableView()->reloadData();
}

long AboutController::numberOfSectionsInTableView(platform::UITableView&) {
    return static_cast<long>(sectionContent_.size());
}

long AboutController::tableViewNumberOfRowsInSection(platform::UITableView&, long section) {
    // The size is cast to long so that the comparison stays signed; a section outside the list has
    // no rows.
    if (section < 0 || section >= static_cast<long>(sectionContent_.size())) return 0;
    return static_cast<long>(sectionContent_[section].size());
}

std::shared_ptr<platform::UITableViewCell> AboutController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& indexPath) {
    // A dequeued cell still shows the row it served before, so new and reused cells both go
    // through configureCellAtIndexPath.
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default,
                                                           std::string(kCellIdentifier));
    configureCellAtIndexPath(*cell, indexPath);
    return cell;
}

void AboutController::configureCellAtIndexPath(platform::UITableViewCell& cell, const platform::NSIndexPath& indexPath) {
    // An index path outside the list throws std::out_of_range here, whereas the selection handler
    // returns quietly. The row counts come from the same vectors, so paths the table builds from
    // them are in range.
    const Row& row = sectionContent_.at(indexPath.section).at(indexPath.row);
    auto label = cell.textLabel();
    label->setFont(customBody());
    label->setText(row.title);
    // A clear label lets the cell's own background show through behind the text.
    label->setBackgroundColor(platform::UIColor::clearColor());
    auto icon = cell.imageView();
    icon->setImage(platform::UIImage::imageNamed(row.picture));
    // The tint works on the icon view, so it follows the image; a row without a colour skips it.
    if (row.iconColor) Colors::colorWith(icon, *row.iconColor);
    cell.setAccessoryType(pushesAScreen(row.action) ? platform::UITableViewCellAccessoryType::DisclosureIndicator
                                                    : platform::UITableViewCellAccessoryType::None);
}

// Rows that push a screen keep their highlight during the transition; the others are deselected at
// once, because this table stays in place beneath whatever they open.
void AboutController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                       const platform::NSIndexPath& indexPath) {
    if (indexPath.section < 0 || indexPath.section >= static_cast<long>(sectionContent_.size())) return;
    const auto& section = sectionContent_[indexPath.section];
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(section.size())) return;
    // A copy: the action may push a screen, and nothing here should hold the list.
    const Row row = section[indexPath.row];
    if (row.action == kActionOpenUrl) {
        openURLInApp(row.url);
    } else if (row.action == kActionOpenUrlFullScreen) {
        // Returning from another app does not run viewWillAppear, so its reload cannot be relied
        // on to clear this highlight.
        tableView.deselectRowAtIndexPath(indexPath, true);
        openURLFullScreen(row.url);
    } else if (row.action == kActionFeedback) {
        tableView.deselectRowAtIndexPath(indexPath, true);
        displayFeedBackComposer();
    } else if (row.action == kActionBug) {
        tableView.deselectRowAtIndexPath(indexPath, true);
        displayBugComposer();
    } else if (row.action == kActionCredit) {
        displayCredit();
    } else if (row.action == kActionStatistics) {
        displayStatistics();
    }
}

void AboutController::openURLInApp(const std::string& url) {
    auto navigation = navigationController();
    if (!navigation) return;
    auto page = std::make_shared<SupportWebViewController>();
    // The address is set before the push, so the page already has it when its view loads.
    page->setWebURL(url);
    navigation->pushViewController(page, true);
}

void AboutController::openURLFullScreen(const std::string& url) {
    // An address the system cannot open changes nothing: the screen stays.
    if (!platform::UIApplication::sharedApplication()->openURL(url))
        DDLogInfo("AboutController: no app opens {}", url);
}

void AboutController::displayFeedBackComposer() {
    // Asked before a composer is built, since UIKit's composer cannot be presented on a device
    // that has no mail account.
    if (!platform::MFMailComposeViewController::canSendMail()) {
        ErrorManagementIOSonly::displayErrorNoMailAvailable();
        return;
    }
    auto composer = std::make_shared<platform::MFMailComposeViewController>();
    // The delegate must be set before the composer is shown: its callback,
    // mailComposeControllerDidFinishWithResultError, is what dismisses the composer.
    composer->setMailComposeDelegate(sharedAs<AboutController>());
    composer->setSubject(FeedbackMail::subject());
    composer->setToRecipients({FeedbackMail::kFeedbackAddress});
    // The final argument marks the body as HTML.
    composer->setMessageBody(FeedbackMail::htmlBody(FeedbackMail::currentFacts()), true);
    composer->setModalPresentationStyle(platform::UIModalPresentationStyle::PageSheet);
    composer->setModalTransitionStyle(platform::UIModalTransitionStyle::CoverVertical);
    presentViewController(composer, true);
}

void AboutController::displayBugComposer() {
    ErrorManagementIOSonly::reportABugfromViewController(sharedAs<platform::UIViewController>());
}

void AboutController::displayCredit() {
    auto navigation = navigationController();
    auto board = platform::UIStoryboard::storyboardWithName(CreditsTableViewController::kStoryboardName);
    auto credits = board ? board->instantiateInitialViewController() : nullptr;
    // A storyboard that cannot be found also ends here, as it leaves credits null; without a
    // navigation controller there is nothing to push on.
    if (!navigation || !credits) return;
    navigation->pushViewController(credits, true);
}

void AboutController::displayStatistics() {
    auto navigation = navigationController();
    // The maker runs before the navigation controller is tested, so an absent screen is logged
    // even when this controller is on no stack.
    auto statistics = makeStatisticsScreen_ ? makeStatisticsScreen_() : nullptr;
    if (!statistics) {
        DDLogInfo("AboutController: the usage statistics screen is not available in this build");
        return;
    }
    if (!navigation) return;
    statistics->setTitle(L(kStatisticsTitle));
    navigation->pushViewController(statistics, true);
}

void AboutController::mailComposeControllerDidFinishWithResultError(platform::MFMailComposeViewController& composer,
                                                                    platform::MFMailComposeResult,
                                                                    const std::optional<platform::Error>&) {
    // The composer does not close by itself. Sent, saved, cancelled and failed mails all end here
    // alike, and the error is not reported.
    composer.dismissViewControllerAnimated(true);
}

void AboutController::backButtonPressed() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void AboutController::done() {
    auto navigation = navigationController();
    if (!navigation) return;
    auto stack = navigation->viewControllers();
    // When this screen is itself the first on the stack it stops here, so it does not hand the
    // call to itself.
    if (stack.empty() || stack.front().get() == this) return;
    // The cast succeeds just for a first controller that also implements DoneResponder; any other
    // is left alone.
    if (auto first = std::dynamic_pointer_cast<DoneResponder>(stack.front())) first->done();
}

}  // namespace kestrin
