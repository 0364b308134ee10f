#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace kestrin {

class ITEM;
class ItemInterationController;
class LauncherView;

// One item of a launcher: a title, a URL, a style and whether it may be
// deleted, archived under the keys "title", "URL", "style" and "canDelete";
// plus, not archived, a badge number, the stored item it shows, the launcher
// showing it and a delegate (both held weakly).
class LauncherItem {
public:
    static constexpr const char* kTitleKey = "title";
    static constexpr const char* kURLKey = "URL";
    static constexpr const char* kStyleKey = "style";
    static constexpr const char* kCanDeleteKey = "canDelete";

    static std::shared_ptr<LauncherItem> initWithTitleURL(const std::string& title, const std::string& URL);
    static std::shared_ptr<LauncherItem> initWithTitleURLCanDelete(const std::string& title, const std::string& URL,
                                                                   bool canDelete);
    // Also takes the stored item of `source` (none when `source` is null) and the delegate.
    static std::shared_ptr<LauncherItem> initWithITEM(const std::shared_ptr<ItemInterationController>& source,
                                                      const std::string& title, const std::string& URL, bool canDelete,
                                                      const std::shared_ptr<void>& delegate);
    // Reads an archive made by encodeWithCoder. A value that is not a
    // dictionary, or a key of the wrong type, answers null and sets `error`;
    // a missing key reads as empty (or NO).
    static std::shared_ptr<LauncherItem> initWithCoder(const platform::Value& archive, platform::Error* error = nullptr);
    platform::Value encodeWithCoder() const;

    std::string title;
    std::string URL;
    std::string style;
    bool canDelete = false;
    std::shared_ptr<ITEM> dbItem;

    int64_t badgeNumber() const { return badgeNumber_; }
    // Stores the number and asks the launcher to show it.
    void setBadgeNumber(int64_t number);
    std::shared_ptr<LauncherView> launcher() const { return launcher_.lock(); }
    void setLauncher(const std::shared_ptr<LauncherView>& launcher) { launcher_ = launcher; }
    std::shared_ptr<void> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<void>& delegate) { delegate_ = delegate; }

private:
    int64_t badgeNumber_ = 0;
    std::weak_ptr<LauncherView> launcher_;
    std::weak_ptr<void> delegate_;
};

}  // namespace kestrin
