#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/dispatch/NSOperationQueue.h"
#include "sync/icloud-dropbox/iCloudFilePresenterDelegate.h"

namespace kestrin {

// Watches a folder of the cloud container for the older synchronisation and
// tells its delegate which category or item a changed file belongs to. Only
// paths under "RootUserDocument", "iCloudKeys" or "synchInfo" are looked at;
// a change is analysed on the presenter's queue.
class iCloudFilePresenter {
public:
    // The queue runs the analyses; it must outlive the presenter's work.
    iCloudFilePresenter(std::filesystem::path url, std::shared_ptr<platform::NSOperationQueue> queue);

    const std::filesystem::path& presentedItemURL() const { return presentedItemURL_; }
    const std::shared_ptr<platform::NSOperationQueue>& presentedItemOperationQueue() const { return queue_; }
    // Not owned: the delegate is told only while it lives.
    void setDelegate(std::weak_ptr<iCloudFilePresenterDelegate> delegate) { delegate_ = std::move(delegate); }

    // A component is a category folder when it has at least 4 characters,
    // starts with "c_" and names a safe identifier; an item folder the same
    // with "i_".
    static bool isURLaCategoryDirectory(const std::filesystem::path& url);
    static bool isURLaCategoryDocument(const std::filesystem::path& url);
    static bool isURLaIconCategoryDocument(const std::filesystem::path& url);
    // "item-info.plist", "icon" or "file".
    static bool isURLaItemDocument(const std::filesystem::path& url);
    static bool isURLaItemDocumentDirectory(const std::filesystem::path& url);
    // The identifier of a category folder; nothing for another name.
    static std::optional<std::string> catIDForDirectory(const std::filesystem::path& url);
    static std::filesystem::path catInfoURLFromCategoryDirectory(const std::filesystem::path& url);

    // The category a category file or folder belongs to.
    std::optional<std::string> categoryIDForURL(const std::filesystem::path& url) const;
    // The path has a "RootUserDocument", "iCloudKeys" or "synchInfo" component.
    static bool parentDirectoryInScope(const std::filesystem::path& url);
    // The path lies under the presented folder.
    bool inScopeURL(const std::filesystem::path& url) const;

    // Tells the delegate what the change of that file means.
    void analyseChangeAtURL(const std::filesystem::path& url) const;

    // ---- Callbacks of the platform ----
    // In scope: asks for the download of a file not local yet, then analyses
    // the change on the queue.
    void presentedSubitemDidChangeAtURL(const std::filesystem::path& url);
    void presentedSubitemDidAppearAtURL(const std::filesystem::path& url);
    // Deletions and moves go on at once.
    void accommodatePresentedItemDeletionWithCompletionHandler(const std::function<void()>& completion);
    void accommodatePresentedSubitemDeletionAtURL(const std::filesystem::path& url,
                                                  const std::function<void()>& completion);
    void presentedSubitemAtURLDidMoveToURL(const std::filesystem::path& from, const std::filesystem::path& to);

private:
    std::filesystem::path presentedItemURL_;
    std::shared_ptr<platform::NSOperationQueue> queue_;
    std::weak_ptr<iCloudFilePresenterDelegate> delegate_;
};

}  // namespace kestrin
