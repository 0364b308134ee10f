/*
 * Shows templates in sections and acts on the one chosen. The sections come either from a template
 * set, read once when the view loads, or from search text, which replaces them at each change.
 * Both sources fill sectionData_ and sectionTitle_, two parallel vectors that must keep the same
 * length and order, and the table callbacks read only these. A chosen template is exported in
 * configuration mode, handed to the searching delegate if there is one, or opened in the item
 * editor. The set and the search option must therefore be given before the view loads.
 */
#include "ui/edit/PreviewViewController.h"

#include <system_error>

#include "items/ItemICFactory.h"
#include "items/ItemInterationController.h"
#include "items/templates/ITEM+previewIC.h"
#include "items/TextFormat.h"
#include "items/templates/PreviewFactory.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/NSBundle.h"
#include "platform/log/DDLog.h"
#include "platform/uikit/UIAlertAction.h"
#include "platform/uikit/UIAlertController.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UISearchBar.h"
#include "platform/uikit/UITableView.h"
#include "settings/UIFont+kestrin.h"
#include "store/EncFileManagement.h"
#include "store/ITEM+File_Representation.h"
#include "store/ITEM.h"
#include "store/NSURL+file_structure.h"
#include "ui/edit/ItemTemplateStructure.h"
#include "ui/edit/PreviewViewControllerDelegate.h"

namespace kestrin {

PreviewViewController::PreviewViewController() : platform::UITableViewController(platform::UITableViewStyle::Plain) {}

// Both vectors are cleared before the null test, so a null set empties the list instead of leaving
// the old sections. It does not reload the table, so a call after the first display needs a reload
// by the caller.
void PreviewViewController::refreshDataInPreviewSet(const std::shared_ptr<PREVIEW_SET>& set) {
    sectionData_.clear();
    sectionTitle_.clear();
    if (!set) return;
    const auto templates = PreviewFactory::sharedInstance();
    for (const auto& section : templates->previewSectionForTemplateSet(set)) {
        sectionData_.push_back(templates->previewForSection(section, set));
        sectionTitle_.push_back(PreviewFactory::localizedNameForSection(section));
    }
}

// Asks the factory twice, first for the matches and then for the further suggestions, and adds a
// section only for a non-empty answer. With no matches and 3 others there is one section of 3
// rows, and tableViewTitleForHeaderInSection then shows no header for it.
void PreviewViewController::refreshDataWithSearchText(const std::string& text) {
    sectionData_.clear();
    sectionTitle_.clear();
    if (!text.empty()) {
        const auto templates = PreviewFactory::sharedInstance();
        auto best = templates->previewICForSearch(text, 0);
        if (!best.empty()) {
            sectionData_.push_back(std::move(best));
            sectionTitle_.push_back(platform::NSLocalizedString(kBestSuggestions));
        }
        auto others = templates->previewICForSearch(text, 1);
        if (!others.empty()) {
            sectionData_.push_back(std::move(others));
            sectionTitle_.push_back(platform::NSLocalizedString(kOtherSuggestions));
        }
    }
    // The search can call this before the view exists, and there is no table to reload until it is
    // loaded.
    if (isViewLoaded()) tableView()->reloadData();
}

void PreviewViewController::viewDidLoad() {
    platform::UITableViewController::viewDidLoad();
    setTitle(platform::NSLocalizedString(kTitle));
    auto table = tableView();
    table->registerClass<platform::UITableViewCell>(kCellIdentifier);
    table->setRowHeight(kRowHeight);
    // With search allowed the list starts empty and fills as text is typed; otherwise it shows the
    // given set.
    if (allowSearch_) {
        searchBar_ = std::make_shared<platform::UISearchBar>();
        searchBar_->setPlaceholder(platform::NSLocalizedString("Search a Template"));
        searchBar_->setDelegate(sharedAs<PreviewViewController>());
        table->setTableHeaderView(searchBar_);
    } else {
        refreshDataInPreviewSet(previewSet_);
    }
    auto navigation = navigationController();
    // Only the first controller of a navigation stack gets a Cancel button. A pushed one has the
    // Back button, which a left button would replace.
    if (navigation && !navigation->viewControllers().empty() &&
        navigation->viewControllers().front().get() == this) {
        auto cancel = std::make_shared<platform::UIBarButtonItem>(platform::UIBarButtonSystemItem::Cancel);
        // The button belongs to this controller's navigation item, so a strong pointer in its
        // action would form a cycle and keep the controller alive.
        std::weak_ptr<PreviewViewController> weak = sharedAs<PreviewViewController>();
        cancel->setTargetAction(weak, "dismiss", [weak](platform::UIBarButtonItem&) {
            if (auto me = weak.lock()) me->dismissViewControllerAnimated(true);
        });
        navigationItem()->setLeftBarButtonItem(cancel);
    }
}

void PreviewViewController::viewDidAppear(bool animated) {
    platform::UITableViewController::viewDidAppear(animated);
    // Done after the view has appeared, because a view can take the keyboard only once it is in a
    // window.
    if (allowSearch_ && searchBar_) searchBar_->becomeFirstResponder();
}

void PreviewViewController::viewWillDisappear(bool animated) {
    platform::UITableViewController::viewWillDisappear(animated);
    if (searchBar_) searchBar_->resignFirstResponder();
}

void PreviewViewController::searchBarTextDidChange(platform::UISearchBar&, const std::string& text) {
    refreshDataWithSearchText(text);
}

// The one checked way from a path to a template: null for a section or row outside the data, which
// the cell and selection methods test for.
std::shared_ptr<ITEM> PreviewViewController::templateAt(const platform::NSIndexPath& path) const {
    if (path.section < 0 || path.section >= static_cast<long>(sectionData_.size())) return nullptr;
    const auto& section = sectionData_[static_cast<size_t>(path.section)];
    if (path.row < 0 || path.row >= static_cast<long>(section.size())) return nullptr;
    return section[static_cast<size_t>(path.row)];
}

long PreviewViewController::numberOfSectionsInTableView(platform::UITableView&) {
    return static_cast<long>(sectionData_.size());
}

long PreviewViewController::tableViewNumberOfRowsInSection(platform::UITableView&, long section) {
    if (section < 0 || section >= static_cast<long>(sectionData_.size())) return 0;
    return static_cast<long>(sectionData_[static_cast<size_t>(section)].size());
}

std::optional<std::string> PreviewViewController::tableViewTitleForHeaderInSection(platform::UITableView&,
                                                                                   long section) {
    // A single section needs no header.
    if (sectionTitle_.size() < 2 || section < 0 || section >= static_cast<long>(sectionTitle_.size()))
        return std::nullopt;
    return sectionTitle_[static_cast<size_t>(section)];
}

std::shared_ptr<platform::UITableViewCell> PreviewViewController::tableViewCellForRowAtIndexPath(
    platform::UITableView& tableView, const platform::NSIndexPath& path) {
    auto cell = tableView.dequeueReusableCellWithIdentifierForIndexPath(kCellIdentifier, path);
    auto item = templateAt(path);
    if (!item) return cell;
    cell->textLabel()->setBackgroundColor(platform::UIColor::clearColor());
    cell->textLabel()->setFont(customBody());
    cell->textLabel()->setText(previewIC::title(*item).value_or(""));
    auto icon = previewIC::icon(*item);
    // A template without a stored icon has one generated as its row is first drawn, and the icon
    // is read again only if that succeeded.
    if (!icon && previewIC::regeneratePreview(item)) icon = previewIC::icon(*item);
    // Set even when there is no icon, so that a reused cell does not keep the picture of another
    // template.
    cell->imageView()->setImage(icon);
    return cell;
}

// The order of the cases matters. Configuration mode comes first, so it exports even when a
// searching delegate is set. The delegate comes next, and a controller pushes the editor itself
// only when it has none.
void PreviewViewController::tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView,
                                                            const platform::NSIndexPath& path) {
    tableView.deselectRowAtIndexPath(path, true);
    auto item = templateAt(path);
    if (!item) return;
    if (configMode_) {
        // An export that returns no message ends silently.
        if (auto message = exportPreview(item)) showMessage(*message);
        return;
    }
    auto templateIC = ItemICFactory().ItemInterationControllerWithItem(item);
    if (!templateIC) return;
    // The delegate is held weakly: if it is gone, the choice falls through to the push on this
    // controller's own stack.
    if (auto delegate = searchingDelegate_.lock()) {
        delegate->PreviewViewControllerDidSelectItemIC(*this, templateIC);
        return;
    }
    auto editor = ItemEditTableViewController::instantiateFromStoryboard();
    auto navigation = navigationController();
    if (!editor || !navigation) return;
    editor->setCreationContext(creationContext_);
    editor->setTemplaceIC(templateIC);
    navigation->pushViewController(editor, true);
}

std::optional<std::filesystem::path> PreviewViewController::exportURLForTemplateID(const std::string& itemID) {
    // The identifier comes from stored data: it names one folder or nothing.
    if (!EncFileManagement::isSafePathComponent(itemID) || itemID != EncFileManagement::safePathComponent(itemID))
        return std::nullopt;
    return file_structure::URLForTempConfig() / itemID / kExportFileName;
}

// Everything that can refuse the template is tested before the disk is touched, so a refusal
// leaves an earlier export in place. A template that yields no dictionary returns a message for
// the user, while a refused identifier or a failed write returns nothing.
std::optional<std::string> PreviewViewController::exportPreview(const std::shared_ptr<ITEM>& templateItem) {
    platform::assertMainQueue();
    if (!templateItem) return std::nullopt;
    const std::string title = previewIC::title(*templateItem).value_or("");
    platform::Value dictionary = File_Representation::toDictionary(*templateItem);
    if (!dictionary.dictionary()) return TextFormat::fillFormat(platform::NSLocalizedString(kCorruptedFormat), {title});
    const auto url = exportURLForTemplateID(templateItem->ITEM_ID().value_or(""));
    if (!url) {
        DDLogError("A template identifier that is no file name was refused for the export");
        return std::nullopt;
    }
    auto structure = ItemTemplateStructure::structureForItemIC(ItemICFactory().ItemInterationControllerWithItem(templateItem));
    // The structure is optional: when there is none the key is left out, and the rest is still
    // exported.
    if (!structure.isNull()) dictionary.set("xibStructure", std::move(structure));
    std::error_code error;
    // A folder that already exists is no error, so the same template can be exported repeatedly.
    std::filesystem::create_directories(url->parent_path(), error);
    if (error) return std::nullopt;
    // Replaces the folder's permissions with read, write and search for the owner alone, before
    // the file is written into it.
    std::filesystem::permissions(url->parent_path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, error);
    // Clears away an earlier export so that the write starts without a file; a missing one is not
    // an error.
    std::filesystem::remove(*url, error);
    if (!file_structure::writeDictToFile(*url, dictionary)) return std::nullopt;
    return TextFormat::fillFormat(platform::NSLocalizedString(kGeneratedFormat), {url->string()});
}

// The OK action needs no handler, because UIKit closes an alert when one of its actions is chosen.
void PreviewViewController::showMessage(const std::string& message) {
    auto alert = platform::UIAlertController::alertControllerWithTitle(std::nullopt, message,
                                                                       platform::UIAlertControllerStyle::Alert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(platform::NSLocalizedString("OK"),
                                                              platform::UIAlertActionStyle::Default, nullptr));
    presentViewController(alert, true);
}

}  // namespace kestrin
