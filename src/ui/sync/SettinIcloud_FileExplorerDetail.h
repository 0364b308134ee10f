#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "ui/common/AdvancedTableViewController.h"

namespace platform {
class UIWebView;
}

namespace kestrin {

class FileExplorerRoot;

// The detail of one file of the explorer: a property-list file shows one row
// per top-level key (the key, then its value's text on up to 3 lines) and its
// whole text in the web view, as plain text; any other file shows the single
// row "File cannot be read". Nothing in the file runs, and a file outside the
// explorer's root is not read. Scene "FileExplorerDetail" of
// "iCloudSettingStoryboard". Main thread.
class SettinIcloud_FileExplorerDetail : public AdvancedTableViewController {
public:
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr const char* kCannotReadTitle = "File cannot be read";
    static constexpr const char* kTitleKey = "title";
    static constexpr const char* kDescriptionKey = "description";
    static constexpr double kWebViewHeight = 200;
    // A title line over three lines of description.
    static constexpr double kRowHeight = 100;

    SettinIcloud_FileExplorerDetail();

    // ---- Set by the explorer before the view loads ----
    const std::filesystem::path& fileURL() const { return fileURL_; }
    void setFileURL(std::filesystem::path url) { fileURL_ = std::move(url); }
    void setExplorerRoot(std::shared_ptr<FileExplorerRoot> root) { root_ = std::move(root); }

    void viewDidLoad() override;
    // The rows, each {"title", "description"}; read on first use and kept.
    const platform::Value::Array& dataContent();
    platform::Value::Array loadPlistFileAtURL(const std::filesystem::path& url) const;
    const std::shared_ptr<platform::UIWebView>& webView() const { return webView_; }
    // The text the web view was given.
    const std::string& shownText() const { return shownText_; }

protected:
    long numberOfRowsOfContent(platform::UITableView&, long) override;
    std::shared_ptr<platform::UITableViewCell> cellOfContent(platform::UITableView& tableView,
                                                             const platform::NSIndexPath& indexPath) override;

private:
    std::filesystem::path fileURL_;
    std::shared_ptr<FileExplorerRoot> root_;
    std::shared_ptr<platform::UIWebView> webView_;
    std::optional<platform::Value::Array> dataContent_;
    std::string shownText_;
};

}  // namespace kestrin
