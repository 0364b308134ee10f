#pragma once

#include <filesystem>
#include <functional>
#include <memory>

namespace kestrin {

class ContextObject;

// Puts a restored store in the place of the default store without ever
// losing either: the documents of a backup of an earlier version are moved
// to their items' folders (RestoredStoreUpgrade), the restored store's items
// that still name a document or icon missing from their folders are left out
// (IncompleteRestoredItems), the
// default store's folder is moved aside, the restored folder moved into its
// place, the default store reopened and checked, and only then is the folder
// set aside deleted. On any failure the folders go back where they were, the
// default store is reopened on its own data and the failure is shown as the
// critical error "import replaceMode". Main thread.
class BackupStoreReplacement {
public:
    static constexpr const char* kCriticalContext = "import replaceMode";
    // Renames a folder; YES when it moved. Tests inject failures.
    using Mover = std::function<bool(const std::filesystem::path& from, const std::filesystem::path& to)>;
    // The completion gets whether the restored store replaced the default
    // one, and the default store as reopened (null when it could not be).
    using Completion = std::function<void(bool replaced, std::shared_ptr<ContextObject> defaultStore)>;

    // Replaces the default store with `restored`, then deletes what remains
    // of `restored` (its cache and settings) and of the former default store
    // (its folder and cache). The completion runs once, before this returns.
    static void replaceDefaultStoreWith(const std::shared_ptr<ContextObject>& restored, const Completion& completion);

    // Null restores the plain rename.
    static void setMover(Mover mover);
};

}  // namespace kestrin
