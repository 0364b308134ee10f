/*
 * Assembles the system share sheet for a set of items, adding the app's own activities to those of
 * the platform. Each activity gets the items it can handle, or works from what the sheet supplies,
 * and carries blocks that either return a screen or do the work directly. The sheet is created
 * from the finished activities and linked back to them afterwards. Replaceable functions in a
 * shared environment decide whether secured sharing is offered and which folder receives exported
 * files.
 */
#include "ui/sharing/UIActivityFactory.h"

#include <algorithm>

#include "common/DeviceUtil.h"
#include "items/DocumentType.h"
#include "items/ItemInterationController.h"
#include "items/TextFormat.h"
#include "media/iOSMacImage.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/log/DDLog.h"
#include "platform/net/Reachability.h"
#include "platform/uikit/MFMailComposeViewController.h"
#include "platform/uikit/UIActivityViewController.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIStoryboard.h"
#include "sharing/DocumentsFileExport.h"
#include "store/ErrorManagement.h"
#include "ui/cards/ItemActivityItemSource.h"
#include "ui/common/ItemShareSheet.h"
#include "ui/common/UIImage+Extras.h"
#include "ui/common/UIWindow+Utils.h"
#include "ui/pictures/ExportMediaManager.h"
#include "ui/sharing/CustomUIActivityShare.h"
#include "ui/sharing/SharingSelectedItems.h"
#include "ui/sharing/SharingStoryboard.h"
#include "ui/sharing/SimpleShareController.h"

namespace kestrin {

namespace {

// The static is created at the first call, so it is ready however early setEnvironment or a sheet
// asks for it.
UIActivityFactory::Environment& environment() {
    static UIActivityFactory::Environment shared;
    return shared;
}

std::string sheetText(const char* key) { return platform::NSLocalizedString(key); }

std::string tabletSuffix() { return DeviceUtil::isCurrentDeviceiPad() ? "-iPad" : ""; }

// Keeps order and duplicates and drops null items, so callers may use the result without checking
// for null.
UIActivityFactory::ItemICs itemsOfTypes(const UIActivityFactory::ItemICs& items, std::initializer_list<int32_t> types) {
    UIActivityFactory::ItemICs kept;
    for (const auto& item : items) {
        if (item && std::find(types.begin(), types.end(), item->docType()) != types.end()) kept.push_back(item);
    }
    return kept;
}

// The app icon, rounded, as the secured-sharing activity shows it.
std::shared_ptr<platform::UIImage> roundedAppIcon() {
    const bool tablet = DeviceUtil::isCurrentDeviceiPad();
    const double side = tablet ? 76 : 60;
    auto view = std::make_shared<platform::UIImageView>(platform::CGRectMake(0, 0, side, side));
    view->setImage(iOSMacImage::imageNamed(tablet ? "AppIcon-76" : "AppIcon-60"));
    view->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    // The radius shows only because the view clips to its bounds, set below; the capture then
    // turns the clipped view into a plain image.
    view->layer()->cornerRadius = 14.5;
    view->setClipsToBounds(true);
    return Extras::captureView(view);
}

std::vector<std::string> excludedTypes(const UIActivityFactory::ItemICs& items, bool photoLibraryOffered) {
    std::vector<std::string> excluded;
    // A single null item fails this test and is treated like any other single item that is not a
    // card.
    if (items.size() == 1 && items.front() && items.front()->docType() == DocumentType::kStandardCard) {
        // A lone card is the one case in which the Message activity stays available.
        excluded = {platform::UIActivityTypeAssignToContact, platform::UIActivityTypePostToWeibo,
                    platform::UIActivityTypeAddToReadingList, platform::UIActivityTypeCopyToPasteboard};
    } else if (items.size() == 1) {
        excluded = {platform::UIActivityTypeMessage, platform::UIActivityTypeAssignToContact,
                    platform::UIActivityTypePostToWeibo, platform::UIActivityTypeAddToReadingList,
                    platform::UIActivityTypeCopyToPasteboard};
    } else {
        // Several items lose Print as well as Message. An empty list also lands here, as its size
        // is not 1.
        excluded = {platform::UIActivityTypeAssignToContact, platform::UIActivityTypeMessage,
                    platform::UIActivityTypePostToWeibo,     platform::UIActivityTypeAddToReadingList,
                    platform::UIActivityTypeCopyToPasteboard, platform::UIActivityTypePrint};
    }
    // The app's own photo library activity takes the place of the system's, so the two never stand
    // side by side.
    if (photoLibraryOffered) excluded.emplace_back(platform::UIActivityTypeSaveToCameraRoll);
    return excluded;
}

// The title of the item behind an activity item of the sheet, when it has one.
std::string titleOf(const std::any& activityItem) {
    // The pointer form of any_cast gives null for a foreign type where the other form would throw.
    // The type must match exactly what activityViewControllerWithItems stores, a shared pointer to
    // ItemActivityItemSource.
    const auto* source = std::any_cast<std::shared_ptr<ItemActivityItemSource>>(&activityItem);
    if (!source || !*source || !(*source)->item()) return {};
    return (*source)->item()->title().value_or("");
}

}  // namespace

// Replaces the whole environment. Functions left unset have defaults: secured sharing is offered
// and files go to the device's documents folder.
void UIActivityFactory::setEnvironment(Environment value) { environment() = std::move(value); }

UIActivityFactory::ItemICs UIActivityFactory::itemsExportableToPDFinItemICs(const ItemICs& items) {
    return itemsOfTypes(items, {DocumentType::kStandardCard});
}

UIActivityFactory::ItemICs UIActivityFactory::itemsExportableToPhotoLibrary(const ItemICs& items) {
    return itemsOfTypes(items, {DocumentType::kImage, DocumentType::kVideo});
}

std::shared_ptr<platform::UIActivityViewController> UIActivityFactory::activityViewControllerWithItems(
    const ItemICs& items, const std::shared_ptr<platform::UIViewController>& parent) {
    std::vector<std::shared_ptr<CustomUIActivity>> activities;
    // Asked anew for every sheet, so a changed environment applies from the next sheet on.
    const bool photoFlavour = environment().isPhotoFlavour && environment().isPhotoFlavour();
    if (!photoFlavour) {
        auto secure = createSecureSharingActivity();
        // Secured sharing takes all items, unlike the PDF and photo activities below, which
        // receive only the types they can handle.
        secure->itemICs = items;
        activities.push_back(secure);
    }
    std::vector<std::any> sources;
    for (const auto& item : items) {
        // There is one source per item, in the same order; the iTunes activity relies on that when
        // it looks up a title by index.
        auto source = std::make_shared<ItemActivityItemSource>(item);
        // The flag depends on the whole selection: one item gives false, while two or more give
        // true for each source, whatever the item's type.
        source->setEmailAsPDF(items.size() > 1);
        sources.emplace_back(source);
    }
    const auto cards = itemsExportableToPDFinItemICs(items);
    if (!cards.empty()) activities.push_back(createSharePDFActivityWithItemICs(cards));
    const auto media = itemsExportableToPhotoLibrary(items);
    // Counts pictures and videos only. One picture with three cards gives 1, so the app's activity
    // is left out and the system's own saving stays available; two pictures give 2 and swap them.
    const bool photoLibraryOffered = media.size() >= 2;
    if (photoLibraryOffered) activities.push_back(createExportToPhotoLibraryActivity(media, parent));
    activities.push_back(createExportToItunesActivity());
    auto sheet = std::make_shared<platform::UIActivityViewController>(
        sources, std::vector<std::shared_ptr<platform::UIActivity>>(activities.begin(), activities.end()));
    // The sheet needs the activities to be constructed, so the link back can only be set once it
    // exists.
    for (const auto& activity : activities) activity->setSheet(sheet);
    sheet->excludedActivityTypes = excludedTypes(items, photoLibraryOffered);
    return sheet;
}

std::shared_ptr<CustomUIActivityShare> UIActivityFactory::createSecureSharingActivity() {
    auto activity = std::make_shared<CustomUIActivityShare>();
    activity->myActivityType = kSecureSharingType;
    activity->myActivityTitle = sheetText(kSecureSharingTitle);
    activity->customImage = roundedAppIcon();
    // The connection is tested once, while the sheet is built.
    const bool reachable = platform::Reachability::reachabilityForInternetConnection()->currentReachabilityStatus() !=
                           platform::NetworkStatus::NotReachable;
    // The result picks which block the activity gets: one that opens the sending form, or one that
    // only shows the alert. A connection that changes while the sheet is open does not alter the
    // choice.
    if (reachable) {
        activity->viewControllerActivityBlock = [](const CustomUIActivity::Items&,
                                                   const CustomUIActivity::ItemICs& itemICs)
            -> std::shared_ptr<platform::UIViewController> {
            auto storyboard = platform::UIStoryboard::storyboardWithName(SharingStoryboard::kName);
            auto form = storyboard ? storyboard->instantiateViewControllerWithIdentifier(SharingStoryboard::kSendingScene)
                                   : nullptr;
            // Without the storyboard or its scene no screen is returned.
            if (!form) return nullptr;
            // The items are passed through the SharingSelectedItems interface, so the factory need
            // not know the class of the form. This happens before the form is wrapped and shown.
            if (auto receiver = std::dynamic_pointer_cast<SharingSelectedItems>(form)) receiver->setSelectedItems(itemICs);
            auto navigation = std::make_shared<platform::UINavigationController>(form);
            navigation->setModalPresentationStyle(platform::UIModalPresentationStyle::FormSheet);
            return navigation;
        };
    } else {
        activity->performActivityBlock = [](const CustomUIActivity::Items&, const CustomUIActivity::ItemICs&) {
            Utils::showAlert(std::string(), sheetText(kNoInternetMessage));
        };
    }
    return activity;
}

std::shared_ptr<CustomUIActivity> UIActivityFactory::createSharePDFActivityWithItemICs(const ItemICs& cards) {
    auto activity = std::make_shared<CustomUIActivity>();
    activity->itemICs = cards;
    activity->myActivityType = kPDFType;
    // "%@ (%d %@)": the title, the number of cards and "item" or "items".
    activity->myActivityTitle = sheetText(kPDFTitle) + " (" + std::to_string(cards.size()) + " " +
                                sheetText(cards.size() >= 2 ? "items" : "item") + ")";
    activity->image = iOSMacImage::imageNamed("SharingIcons-PDFSharing" + tabletSuffix());
    // The activity holds its blocks, so a strong reference inside one would be a cycle that never
    // frees the activity.
    std::weak_ptr<CustomUIActivity> weak = activity;
    activity->viewControllerActivityBlock =
        [weak](const CustomUIActivity::Items&,
               const CustomUIActivity::ItemICs& itemICs) -> std::shared_ptr<platform::UIViewController> {
        // Without a mail account there is no screen: the activity is
        // performed once the sheet has gone, and the explanation shows then.
        if (!platform::MFMailComposeViewController::canSendMail()) return nullptr;
        // The activity itself becomes the composer's delegate and hears how the mail ended.
        auto composer = SimpleShareController::mailPickerForSharingItemICs(itemICs, weak.lock());
        if (!composer) return nullptr;
        // Replaces the page sheet and cross dissolve that the composer comes with.
        composer->setModalPresentationStyle(platform::UIModalPresentationStyle::FullScreen);
        composer->setModalTransitionStyle(platform::UIModalTransitionStyle::CoverVertical);
        return composer;
    };
    activity->performActivityBlock = [](const CustomUIActivity::Items&, const CustomUIActivity::ItemICs& itemICs) {
        // Called for its alert alone: the returned composer is dropped, which is why no delegate
        // is given.
        SimpleShareController::mailPickerForSharingItemICs(itemICs, nullptr);
    };
    return activity;
}

std::shared_ptr<CustomUIActivity> UIActivityFactory::createExportToPhotoLibraryActivity(
    const ItemICs& media, const std::shared_ptr<platform::UIViewController>&) {
    auto activity = std::make_shared<CustomUIActivity>();
    activity->itemICs = media;
    activity->myActivityType = kPhotoLibraryType;
    activity->myActivityTitle = sheetText(kPhotoLibraryTitle);
    activity->image =
        iOSMacImage::imageNamed(DeviceUtil::isCurrentDeviceiPad() ? "Sharing_PhotoLib_iPad" : "Sharing_PhotoLib_iPhone");
    activity->viewControllerActivityBlock = [](const CustomUIActivity::Items&, const CustomUIActivity::ItemICs& itemICs) {
        // The notification is posted when the export reports back, whatever the report says.
        return ExportMediaManager::exportItemICs(itemICs, [](const ExportMediaReport&) {
            platform::NSNotificationCenter::defaultCenter().postNotificationName(
                ItemShareSheet::kActivityTerminatedNotification);
        });
    };
    return activity;
}

std::shared_ptr<CustomUIActivity> UIActivityFactory::createExportToItunesActivity() {
    auto activity = std::make_shared<CustomUIActivity>();
    activity->myActivityType = kItunesType;
    activity->myActivityTitle = sheetText(kItunesTitle);
    activity->image = iOSMacImage::imageNamed("SharingIcons-ExportToitunes" + tabletSuffix());
    std::weak_ptr<CustomUIActivity> weak = activity;
    // The files arrive as the sheet's activity items, which is why this activity gets no itemICs
    // of its own.
    activity->performActivityBlock = [weak](const CustomUIActivity::Items& items, const CustomUIActivity::ItemICs&) {
        auto self = weak.lock();
        // Looked up when the activity runs, so the folder is the one in force at that moment and
        // not when the sheet was built.
        const auto folder =
            environment().documentsFolder ? environment().documentsFolder() : platform::DeviceFolder::documents();
        bool everyItemExported = true;
        std::vector<std::string> withoutFile;
        for (std::size_t index = 0; index < items.size(); ++index) {
            const auto* file = std::any_cast<std::filesystem::path>(&items[index]);
            if (!file) {
                // An item that gave no file is reported, never counted as exported.
                everyItemExported = false;
                // Items and activityItems run in parallel, so the same index finds the title; the
                // bounds check covers a shorter list. With three items of which the second gave no
                // file, the first and third are still exported and the alert names only the
                // second.
                if (self && index < self->activityItems.size()) withoutFile.push_back(titleOf(self->activityItems[index]));
                continue;
            }
            // A failed file does not stop the loop, and exportFileWithURL reports it itself. The
            // flag only keeps the success message from following.
            if (!exportFileWithURL(*file, index, folder)) everyItemExported = false;
        }
        if (!withoutFile.empty()) {
            std::string message = sheetText(kNotExportedMessage);
            // An item without a title still gets its own line, so the number of lines matches the
            // number of items reported.
            for (const auto& title : withoutFile) message += "\n" + (title.empty() ? sheetText("No title") : title);
            Utils::showAlert(sheetText(kNoticeTitle), message);
        } else if (everyItemExported) {
            Utils::showAlert(sheetText(kNoticeTitle), sheetText(kExportSuccessful));
        }
        // Posted after success and failure alike, so that listeners learn that the activity is
        // over in either case.
        platform::NSNotificationCenter::defaultCenter().postNotificationName(
            ItemShareSheet::kActivityTerminatedNotification);
    };
    return activity;
}

// Returns true only when the file was exported. An empty path fails silently, while a failed
// export is logged and shown to the user with its error text. The index has no influence on the
// result.
bool UIActivityFactory::exportFileWithURL(const std::filesystem::path& url, std::size_t,
                                          const std::filesystem::path& directoryPath) {
    if (url.empty()) return false;
    const auto outcome = DocumentsFileExport(directoryPath).exportFile(url);
    if (outcome.exported()) return true;
    DDLogError("A file could not be exported into Documents: {}", outcome.error);
    ErrorManagement::displayCriticalErrorMessage(TextFormat::fillFormat(kExportErrorFormat, {outcome.error}));
    return false;
}

}  // namespace kestrin
