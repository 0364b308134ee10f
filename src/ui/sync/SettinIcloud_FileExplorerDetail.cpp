/*
 * Shows one file of the explorer in two ways: as table rows made from its property list, and as
 * escaped text in a web view that serves as the table's footer. viewDidLoad fills the web view at
 * once, while the rows are read only when the table first asks for them through dataContent. Both
 * readings go through root_, and without it the web view shows the cannot-read text.
 */
#include "ui/sync/SettinIcloud_FileExplorerDetail.h"

#include "items/TextFormat.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UIWebView.h"
#include "sync/icloud-dropbox/FileExplorerRoot.h"

namespace kestrin {

namespace {

// The text as the body of a page that shows it as it stands.
std::string plainTextPage(const std::string& text) {
    // The ampersand has to go first. Replaced last, it would also hit the one in "&lt;", and a "<"
    // in the file would appear on the page as the four characters "&lt;".
    std::string escaped = TextFormat::replaceAll(text, "&", "&amp;");
    escaped = TextFormat::replaceAll(escaped, "<", "&lt;");
    escaped = TextFormat::replaceAll(escaped, ">", "&gt;");
    return "<html><body><pre>" + escaped + "</pre></body></html>";
}

platform::Value row(const std::string& title, const std::string& description) {
    return platform::Value(platform::Value::Dictionary{{SettinIcloud_FileExplorerDetail::kTitleKey, title},
                                                       {SettinIcloud_FileExplorerDetail::kDescriptionKey, description}});
}

// A value that is not a string gives empty text instead of a null dereference.
std::string textOf(const platform::Value& value) {
    const auto* text = value.string();
    return text ? *text : std::string();
}

}  // namespace

SettinIcloud_FileExplorerDetail::SettinIcloud_FileExplorerDetail() = default;

void SettinIcloud_FileExplorerDetail::viewDidLoad() {
    AdvancedTableViewController::viewDidLoad();
    setTitle(fileURL_.filename().string());
    webView_ = std::make_shared<platform::UIWebView>(
        platform::CGRectMake(0, 0, view()->bounds().size.width, kWebViewHeight));
    const auto text = root_ ? root_->propertyListText(fileURL_) : std::nullopt;
    shownText_ = text ? *text : platform::NSLocalizedString(kCannotReadTitle);
    webView_->loadHTMLStringBaseURL(plainTextPage(shownText_), "about:blank");
    tableView()->setTableFooterView(webView_);
    tableView()->setRowHeight(kRowHeight);
}

platform::Value::Array SettinIcloud_FileExplorerDetail::loadPlistFileAtURL(const std::filesystem::path& url) const {
    platform::Value::Array rows;
    // Without a root, or when the root returns nothing, the result is an empty array and not an
    // error.
    const auto read = root_ ? root_->propertyListRows(url) : std::nullopt;
    if (!read) return rows;
    for (const auto& entry : *read) rows.push_back(row(entry.title, entry.description));
    return rows;
}

const platform::Value::Array& SettinIcloud_FileExplorerDetail::dataContent() {
    // The optional tells "not read yet" from "read, but without rows", so a list that came back
    // empty is not read again for each cell.
    if (!dataContent_) {
        if (FileExplorerRoot::isPropertyList(fileURL_)) dataContent_ = loadPlistFileAtURL(fileURL_);
        else dataContent_ = platform::Value::Array{row(platform::NSLocalizedString(kCannotReadTitle), "")};
    }
    return *dataContent_;
}

long SettinIcloud_FileExplorerDetail::numberOfRowsOfContent(platform::UITableView&, long) {
    return static_cast<long>(dataContent().size());
}

std::shared_ptr<platform::UITableViewCell> SettinIcloud_FileExplorerDetail::cellOfContent(
    platform::UITableView& tableView, const platform::NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Subtitle, kCellIdentifier);
    const auto& rows = dataContent();
    // The cell is returned as it is for a row outside the list, because the table needs a cell in
    // any case.
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(rows.size())) return cell;
    const auto& entry = rows[static_cast<size_t>(indexPath.row)];
    cell->textLabel()->setText(textOf(entry[kTitleKey]));
    cell->textLabel()->setAdjustsFontSizeToFitWidth(true);
    cell->detailTextLabel()->setText(textOf(entry[kDescriptionKey]));
    cell->detailTextLabel()->setNumberOfLines(3);
    return cell;
}

}  // namespace kestrin
