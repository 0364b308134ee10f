#pragma once

#include <filesystem>
#include <memory>

namespace platform {
class NSManagedObjectContext;
}

namespace kestrin {

class ContextObject;

// A folder of a store tree brought into a store's database by an import (a
// restored backup, a received sharing package): the store, the folder and the
// context the records go to. A temporary value made for one import; the
// import runs on the context's thread (the main thread) and posts its
// notifications there, synchronously.
class FileObject {
public:
    FileObject(std::shared_ptr<ContextObject> context, std::filesystem::path url,
               std::shared_ptr<platform::NSManagedObjectContext> moc)
        : context_(std::move(context)), url_(std::move(url)), moc_(std::move(moc)) {}
    virtual ~FileObject() = default;

    const std::shared_ptr<ContextObject>& context() const { return context_; }
    const std::filesystem::path& url() const { return url_; }
    const std::shared_ptr<platform::NSManagedObjectContext>& moc() const { return moc_; }

    // Creates or updates the records of the folder; notifications only when
    // asked and while the vault is unlocked.
    virtual void updateOrCreateInDBWithNotification(bool notify) = 0;

private:
    std::shared_ptr<ContextObject> context_;
    std::filesystem::path url_;
    std::shared_ptr<platform::NSManagedObjectContext> moc_;
};

}  // namespace kestrin
