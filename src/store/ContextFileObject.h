#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "store/FileObject.h"

namespace kestrin {

class CategoryFileObject;

// The root folder of a whole store tree, imported category after category
// into the store's database.
class ContextFileObject : public FileObject {
public:
    using FileObject::FileObject;

    // Null when nothing exists at the URL.
    static std::shared_ptr<ContextFileObject> fileObjectAtURL(const std::filesystem::path& url,
                                                              const std::shared_ptr<ContextObject>& context);

    // The category folders of the root, in listing order (other entries skipped).
    std::vector<std::shared_ptr<CategoryFileObject>> categoryFileObjects() const;

    void updateOrCreateInDBWithNotification(bool notify) override;
};

}  // namespace kestrin
