// ItemInterationController: moving the item from one data key to another.
#include "items/ItemInterationController.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "store/NSURL+file_information.h"
#include "store/NSURL+file_structure.h"
#include "store/ZMFileType.h"

namespace kestrin {

// Hands itself over as a list of one. shared_from_this needs this controller to be owned by a
// shared_ptr already.
ItemReencryption::Outcome ItemInterationController::reencryptItemICWithOldKey(std::span<const uint8_t> oldKey,
                                                                              std::span<const uint8_t> newKey) {
    platform::assertMainQueue();
    return ItemReencryption::reencryptItems({shared_from_this()}, oldKey, newKey);
}

// Handles the files only. A type without a URL or without a file on disk is skipped and counts as
// success.
bool ItemInterationController::reencryptItemICFilesWithOldKey(std::span<const uint8_t> oldKey,
                                                              std::span<const uint8_t> newKey) {
    platform::assertMainQueue();
    bool all = true;
    for (int type : ItemReencryption::sealedDocumentTypes(*this)) {
        auto url = urlForFileType(type);
        if (!url || !file_information::fileExist(*url)) continue;
        // The call sits on the right of &=, so it runs even after an earlier failure. After false,
        // some files may use the new key and others still the old one.
        all &= file_structure::reencryptFileWithOldKey(*url, oldKey, newKey, needCoordination());
    }
    return all;
}

}  // namespace kestrin
