/*
 * Sorts changed paths of the cloud container into category and item events by the names of the
 * file and its parent folder, then tells the delegate. A change callback filters by scope, asks
 * for a missing download and passes the path to the analysis, on the queue when there is one. The
 * analysis tests whether the path still exists, and that alone decides between update and
 * deletion. The static name tests don't touch the disk, so they also work for paths already gone.
 */
#include "sync/icloud-dropbox/iCloudFilePresenter.h"

#include <system_error>

#include "platform/log/DDLog.h"
#include "store/NSURL+file_information.h"
#include "sync/icloud-dropbox/ContainerRelativePath.h"

namespace kestrin {

namespace fs = std::filesystem;

namespace {

// A folder name of at least 4 characters with the prefix and a safe identifier.
bool isPrefixedFolder(const fs::path& url, std::string_view prefix) {
    // The length test covers the whole name: "c_a" has 3 characters and fails, "c_ab" can pass. A
    // path with a trailing slash has an empty filename and fails as well.
    const std::string name = url.filename().string();
    return name.size() >= 4 && ContainerRelativePath::identifierAfterPrefix(name, prefix).has_value();
}

bool isPresent(const fs::path& url) {
    std::error_code error;
    // The link itself is examined, not its target, so a dangling symbolic link counts as present.
    // The error overload keeps a failed lookup from throwing.
    return fs::exists(fs::symlink_status(url, error));
}

}  // namespace

iCloudFilePresenter::iCloudFilePresenter(fs::path url, std::shared_ptr<platform::NSOperationQueue> queue)
    : presentedItemURL_(std::move(url)), queue_(std::move(queue)) {}

bool iCloudFilePresenter::isURLaCategoryDirectory(const fs::path& url) {
    return isPrefixedFolder(url, ContainerRelativePath::kCategoryPrefix);
}

bool iCloudFilePresenter::isURLaCategoryDocument(const fs::path& url) {
    return url.filename() == ContainerRelativePath::kCategoryInfoFileName && isURLaCategoryDirectory(url.parent_path());
}

bool iCloudFilePresenter::isURLaIconCategoryDocument(const fs::path& url) {
    return url.filename() == ContainerRelativePath::kCategoryIconFileName && isURLaCategoryDirectory(url.parent_path());
}

bool iCloudFilePresenter::isURLaItemDocument(const fs::path& url) {
    const std::string name = url.filename().string();
    return (name == "item-info.plist" || name == "icon" || name == "file") &&
           isURLaItemDocumentDirectory(url.parent_path());
}

bool iCloudFilePresenter::isURLaItemDocumentDirectory(const fs::path& url) {
    return isPrefixedFolder(url, ContainerRelativePath::kItemPrefix);
}

std::optional<std::string> iCloudFilePresenter::catIDForDirectory(const fs::path& url) {
    // Checked again here because the prefix parser alone doesn't apply the minimum length of the
    // folder name.
    if (!isURLaCategoryDirectory(url)) return std::nullopt;
    return ContainerRelativePath::identifierAfterPrefix(url.filename().string(),
                                                        ContainerRelativePath::kCategoryPrefix);
}

fs::path iCloudFilePresenter::catInfoURLFromCategoryDirectory(const fs::path& url) {
    return url / ContainerRelativePath::kCategoryInfoFileName;
}

std::optional<std::string> iCloudFilePresenter::categoryIDForURL(const fs::path& url) const {
    if (isURLaCategoryDirectory(url)) return catIDForDirectory(url);
    // Category files take the identifier from their parent folder. Item paths give nothing, even
    // below a category, since their direct parent isn't a category folder.
    if (isURLaCategoryDocument(url) || isURLaIconCategoryDocument(url)) return catIDForDirectory(url.parent_path());
    return std::nullopt;
}

bool iCloudFilePresenter::parentDirectoryInScope(const fs::path& url) {
    // Whole components are compared, at any depth: "RootUserDocument2" doesn't match. The
    // presented folder plays no part in this test.
    for (const auto& part : url)
        if (part == ContainerRelativePath::kRootUserDocument || part == ContainerRelativePath::kiCloudKeys ||
            part == "synchInfo")
            return true;
    return false;
}

bool iCloudFilePresenter::inScopeURL(const fs::path& url) const {
    // Both paths are normalised as text first, so "." and ".." parts don't distort the result. For
    // "/a/b", "/a/b/c" gives "c" and is in scope, "/a/x" gives "../x" and isn't; the folder itself
    // gives "." and is in scope.
    const auto relative = url.lexically_normal().lexically_relative(presentedItemURL_.lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

void iCloudFilePresenter::analyseChangeAtURL(const fs::path& url) const {
    // The locked pointer keeps the delegate alive until the analysis returns.
    const auto delegate = delegate_.lock();
    if (!delegate) return;
    if (isURLaCategoryDocument(url)) {
        if (isPresent(url)) return delegate->iCloudDidUpdateAtURL(url);
        DDLogInfo("delete because categoryInfo doesn't exist");
        return delegate->iCloudDidDeleteAtURL(url);
    }
    if (isURLaIconCategoryDocument(url)) {
        // An icon has no event of its own: its change is passed on as an update of the category's
        // info file.
        if (isPresent(url))
            return delegate->iCloudDidUpdateAtURL(url.parent_path() / ContainerRelativePath::kCategoryInfoFileName);
        DDLogInfo("no deletion because the icon can just have been set to a local resource");
        return;
    }
    if (isURLaCategoryDirectory(url)) {
        if (isPresent(url)) {
            DDLogInfo("not update of category {}", url.string());
            return;
        }
        DDLogInfo("delete because categoryDirectory doesn't exist {}", url.string());
        // The folder is gone, but the delegate is given the info file's path, the same form as
        // when that file itself vanishes.
        return delegate->iCloudDidDeleteAtURL(catInfoURLFromCategoryDirectory(url));
    }
    const bool itemFolder = isURLaItemDocumentDirectory(url);
    if (!itemFolder && !isURLaItemDocument(url)) return;
    // Item files are reduced to their folder, whose presence decides. If "i_ab/icon" is removed
    // while "i_ab" remains, the delegate gets an update of "i_ab", not a deletion.
    const fs::path folder = itemFolder ? url : url.parent_path();
    if (isPresent(folder))
        delegate->iCloudItemDidUpdateAtURL(folder);
    else
        delegate->iCloudItemDidDeleteAtURL(folder);
}

void iCloudFilePresenter::presentedSubitemDidChangeAtURL(const fs::path& url) {
    DDLogInfo("presentedSubitemDidChangeAtURL:{}", url.string());
    if (!parentDirectoryInScope(url)) return;
    if (isPresent(url)) file_information::downloadFileIfNotAvailable(url);
    // Without a queue the analysis runs at once on the calling thread.
    if (!queue_) return analyseChangeAtURL(url);
    std::weak_ptr<iCloudFilePresenterDelegate> delegate = delegate_;
    // The analysis holds no reference to the presenter.
    iCloudFilePresenter analysis(presentedItemURL_, nullptr);
    analysis.setDelegate(delegate);
    // The block owns copies of the analysis and the path, so it can run after the presenter is
    // gone. Presence is tested when the block runs, so a file removed in the meantime is reported
    // as deleted.
    queue_->addOperationWithBlock([analysis, url] { analysis.analyseChangeAtURL(url); });
}

void iCloudFilePresenter::presentedSubitemDidAppearAtURL(const fs::path& url) {
    if (url.filename() != ContainerRelativePath::kCategoryInfoFileName) return;
    if (auto delegate = delegate_.lock()) delegate->iCloudDidInsertAtURL(url);
}

void iCloudFilePresenter::accommodatePresentedItemDeletionWithCompletionHandler(
    const std::function<void()>& completion) {
    // The deletion waits for this handler, so it must be called even though there is nothing to
    // prepare.
    if (completion) completion();
}

void iCloudFilePresenter::accommodatePresentedSubitemDeletionAtURL(const fs::path& url,
                                                                   const std::function<void()>& completion) {
    DDLogInfo("accomodatePresentedSubitemDeletionAtURL:{}", url.string());
    if (completion) completion();
}

void iCloudFilePresenter::presentedSubitemAtURLDidMoveToURL(const fs::path&, const fs::path&) {
    DDLogInfo("presentedSubitemAtURLdidMoveToURL");
}

}  // namespace kestrin
