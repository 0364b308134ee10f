/*
 * Imports a store's root folder by wrapping its entries as category file objects and letting each
 * one update or create its own records, all with the root's managed object context and store.
 */
#include "store/ContextFileObject.h"

#include "store/CategoryFileObject.h"
#include "store/ContextObject.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"

namespace kestrin {

std::shared_ptr<ContextFileObject> ContextFileObject::fileObjectAtURL(const std::filesystem::path& url,
                                                                      const std::shared_ptr<ContextObject>& context) {
    if (!context || !file_information::fileExist(url)) return nullptr;
    return std::make_shared<ContextFileObject>(context, url, context->moc());
}

std::vector<std::shared_ptr<CategoryFileObject>> ContextFileObject::categoryFileObjects() const {
    std::vector<std::shared_ptr<CategoryFileObject>> out;
    auto entries = file_structure::contentOfDirectory(url());
    // A folder that cannot be listed gives an empty result, so the import then does nothing and
    // callers cannot tell it from an empty folder.
    if (!entries) return out;
    for (const auto& entry : *entries)
        if (auto category = CategoryFileObject::fileObjectAtURL(entry, moc(), context())) out.push_back(category);
    return out;
}

void ContextFileObject::updateOrCreateInDBWithNotification(bool notify) {
    for (const auto& category : categoryFileObjects()) category->updateOrCreateInDBWithNotification(notify);
}

}  // namespace kestrin
