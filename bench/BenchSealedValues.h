#pragma once

// The sealed values of items as their records hold them (the encrypted name
// and every field value), for the floors of the re-encryption benchmarks.
#include <memory>
#include <vector>

#include "items/ItemInterationController.h"
#include "platform/foundation/Bytes.h"
#include "store/FIELD_VALUE.h"
#include "store/ITEM.h"

namespace kestrin::bench {

inline std::vector<platform::Bytes> sealedValues(const std::vector<std::shared_ptr<ItemInterationController>>& items) {
    std::vector<platform::Bytes> sealed;
    for (const auto& item : items) {
        auto record = item->dbItem();
        if (!record) continue;
        if (auto name = record->ENC_ITEM_NAME()) sealed.push_back(*name);
        for (const auto& row : record->FIELD_VALUES())
            if (auto value = row->ENC_STRING_CONTENT()) sealed.push_back(*value);
    }
    return sealed;
}

}  // namespace kestrin::bench
