/*
 * Keeps one process-wide reader function and passes structure requests on to it; a null item or an
 * unset reader gives an empty value instead of a call.
 */
#include "ui/edit/ItemTemplateStructure.h"

#include "platform/dispatch/MainQueueCheck.h"

namespace kestrin {

namespace {
// Set and read on the main queue only.
ItemTemplateStructure::Reader& reader() {
    // Built on the first call, so registering a reader does not depend on the order in which
    // static objects of different source files are initialised.
    static ItemTemplateStructure::Reader instance;
    return instance;
}
}  // namespace

void ItemTemplateStructure::setReader(Reader newReader) {
    platform::assertMainQueue();
    reader() = std::move(newReader);
}

platform::Value ItemTemplateStructure::structureForItemIC(const std::shared_ptr<ItemInterationController>& itemIC) {
    platform::assertMainQueue();
    if (!itemIC || !reader()) return {};
    return reader()(itemIC);
}

}  // namespace kestrin
