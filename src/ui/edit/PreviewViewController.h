#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UISearchBarDelegate.h"
#include "platform/uikit/UITableViewController.h"
#include "ui/edit/ItemEditTableViewController.h"

namespace platform {
class UISearchBar;
}

namespace kestrin {

class ITEM;
class PREVIEW_SET;
class PreviewViewControllerDelegate;

// A list of templates: those of one template set grouped by template
// section, or the results of a template search ("Best Suggestions", then the
// "ALWAYS" templates under "Other Suggestions"). Choosing a template opens
// the item editor on it with the creation context, or hands it to the
// searching delegate; in configuration mode it writes the template's
// description to "<tmp>/<ITEM_ID>/preview-info.plist" instead. Main thread only.
class PreviewViewController : public platform::UITableViewController, public platform::UISearchBarDelegate {
public:
    using CreationContext = ItemEditTableViewController::CreationContext;
    using Templates = std::vector<std::shared_ptr<ITEM>>;

    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr const char* kTitle = "Preview";
    static constexpr const char* kBestSuggestions = "Best Suggestions";
    static constexpr const char* kOtherSuggestions = "Other Suggestions";
    static constexpr const char* kExportFileName = "preview-info.plist";
    static constexpr const char* kCorruptedFormat = "This preview seams corrupted : %@";
    static constexpr const char* kGeneratedFormat = "Preview file Generated at : %@";
    static constexpr double kRowHeight = 104;

    PreviewViewController();

    void setCreationContext(CreationContext context) { creationContext_ = std::move(context); }
    const CreationContext& creationContext() const { return creationContext_; }
    void setPreviewSet(std::shared_ptr<PREVIEW_SET> set) { previewSet_ = std::move(set); }
    const std::shared_ptr<PREVIEW_SET>& previewSet() const { return previewSet_; }
    void setAllowSearch(bool allow) { allowSearch_ = allow; }
    bool allowSearch() const { return allowSearch_; }
    void setConfigMode(bool config) { configMode_ = config; }
    bool configMode() const { return configMode_; }
    void setSearchingDelegate(const std::weak_ptr<PreviewViewControllerDelegate>& d) { searchingDelegate_ = d; }
    const std::shared_ptr<platform::UISearchBar>& searchBar() const { return searchBar_; }
    const std::vector<Templates>& sectionData() const { return sectionData_; }
    const std::vector<std::string>& sectionTitle() const { return sectionTitle_; }

    // The set's templates, one section per template section in ascending order.
    void refreshDataInPreviewSet(const std::shared_ptr<PREVIEW_SET>& set);
    // Empty text: an empty table. Otherwise the matching templates, then the
    // "ALWAYS" ones that do not match, each section left out when empty.
    void refreshDataWithSearchText(const std::string& text);

    // The file the export of a template identifier writes; nullopt for an
    // identifier that is not one safe path component.
    static std::optional<std::filesystem::path> exportURLForTemplateID(const std::string& itemID);
    // Writes the template's description; the message shown is returned (none
    // when the write failed or the identifier is refused).
    std::optional<std::string> exportPreview(const std::shared_ptr<ITEM>& templateItem);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    long numberOfSectionsInTableView(platform::UITableView&) override;
    long tableViewNumberOfRowsInSection(platform::UITableView&, long section) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(platform::UITableView&, long section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView& tableView,
                                                                            const platform::NSIndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView& tableView, const platform::NSIndexPath& path) override;
    void searchBarTextDidChange(platform::UISearchBar&, const std::string& text) override;

private:
    std::shared_ptr<ITEM> templateAt(const platform::NSIndexPath& path) const;
    void showMessage(const std::string& message);

    CreationContext creationContext_;
    std::shared_ptr<PREVIEW_SET> previewSet_;
    bool allowSearch_ = false;
    bool configMode_ = false;
    std::weak_ptr<PreviewViewControllerDelegate> searchingDelegate_;
    std::shared_ptr<platform::UISearchBar> searchBar_;
    std::vector<Templates> sectionData_;
    std::vector<std::string> sectionTitle_;
};

}  // namespace kestrin
