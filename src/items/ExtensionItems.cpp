#include "items/ExtensionItems.h"

#include "crypto/DataKeyFactory.h"
#include "items/ItemICFactory.h"
#include "items/ItemInterationController.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "store/ContextManagement.h"
#include "store/FIELD_VALUE.h"
#include "store/ITEM+File_Representation.h"
#include "store/ITEM.h"

namespace kestrin {

platform::Value ExtensionItems::getExtensionAllItemsDictionary() {
    platform::assertMainQueue();
    platform::Value items = platform::Value::Dictionary{};
    auto keys = DataKeyFactory::sharedInstance();
    for (const auto& item : ContextManagement::sharedInstance()->getAllWebItems()) {
        auto id = item->ITEM_ID();
        auto device = item->ENCRYPT_DEVICE();
        if (!id || !device || !keys->isKeyPresentIsRAWKeyFileForDeviceID(*device)) continue;
        auto login = File_Representation::fieldValueForKey(*item, std::string("Username"));
        if (!login || !login->ENC_STRING_CONTENT() || login->ENC_STRING_CONTENT()->empty()) continue;
        auto controller = ItemICFactory::ItemInterationControllerWithItem(item);
        items.set(*id, controller->shortWebDictionaryExtensionRepresentation());
    }
    return items;
}

}  // namespace kestrin
