/*
 * Makes controllers for file items, either over an existing item or for a new one built from the
 * generic-picture template. Creation runs in steps: measure the file, create the item, attach the
 * document, set the title, then mark folders as packages. A failure while attaching or titling
 * undoes the new item.
 */
#include "items/FileItemIC.h"

#include <system_error>

#include "platform/log/DDLog.h"
#include "items/ItemServices.h"
#include "store/ContextManagement.h"
#include "store/ITEM.h"
#include "store/NSURL+file_information.h"

namespace kestrin {

std::shared_ptr<ItemInterationController> FileItemIC::fileItemWithItem(const std::shared_ptr<ITEM>& item,
                                                                       std::shared_ptr<const ItemServices> services) {
    if (!item) return nullptr;
    services = ItemServices::orApp(std::move(services));
    // Needs the resolved services, and has to run before they are moved into adoptItem.
    auto store = storeOfItem(item, *services);
    auto controller = std::make_shared<FileItemIC>(Token{});
    controller->adoptItem(item, store, std::move(services));
    return controller;
}

std::shared_ptr<ItemInterationController> FileItemIC::createNewFileItemICintoCatIC(
    const std::shared_ptr<CategoryInteractionController>& categoryIC, const std::string& name,
    const std::filesystem::path& url, IncomingFile how, std::shared_ptr<const ItemServices> services) {
    services = ItemServices::orApp(std::move(services));
    // The template's controller carries the services, since the creating call below is not given
    // them.
    auto templateIC = ItemInterationController::initWithItem(getSpecificItemGenericPicture(services->stores()), services);
    auto item = createNewItemInterationControllerIntoCatICUsingTemplateWithFileSize(categoryIC, templateIC,
                                                                                   fileSizeInBitesAtPath(url));
    if (!item) return nullptr;
    // The title is not tried when attaching the document fails; either failure takes back the item
    // just created.
    if (!item->setDocFileNamedAtURL(name, url, how) || !item->setTitle(name)) {
        item->DEPRECATED_undoCreation();
        return nullptr;
    }
    if (file_information::isDirectory(url)) item->item()->setisPackageFile(true);
    return item;
}

int64_t FileItemIC::fileSizeInBitesAtPath(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        // A file that is simply absent sets no error code, hence the fixed text in that case.
        DDLogError("Error getting file size :{}", error ? error.message().c_str() : "missing file");
        return 0;
    }
    return file_information::sizeInBytes(path);
}

}  // namespace kestrin
