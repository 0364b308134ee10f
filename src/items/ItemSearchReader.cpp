// Matching the terms of a search text, and counting the plain words of a
// search in many items at once.
#include "items/ItemSearchReader.h"

#include <algorithm>
#include <map>

#include "common/NSString+extensionUtil.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/UnicodeText.h"
#include "crypto/DataKeyFactory.h"
#include "crypto/SecureBytes.h"
#include "crypto/ShortValueBatch.h"
#include "items/CategoryInteractionController.h"
#include "items/FieldInteractionController.h"
#include "items/ItemICList.h"
#include "items/ItemInterationController.h"
#include "items/ItemServices.h"
#include "items/PlainWordCounts.h"
#include "items/PlainWordMatch.h"
#include "items/SealedSearchTexts.h"
#include "items/SearchQuery.h"
#include "items/TextFormat.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/foundation/UnicodeText.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/EncFileManagement.h"
#include "store/FIELD_VALUE.h"
#include "store/ITEM.h"
#include "store/ITEM_FIELD.h"
#include "store/TYPE.h"
#include "common/NSString+extensionUtil.h"

namespace kestrin {

std::map<std::string, int64_t> ItemSearchReader::fullTextSearchWithString(const std::string& text) {
    platform::assertMainQueue();
    return fullTextSearchWithString(SearchQuery(text), std::nullopt);
}

std::map<std::string, int64_t> ItemSearchReader::fullTextSearchWithString(
    const SearchQuery& query, std::optional<std::span<const int64_t>> plainCounts) {
    platform::assertMainQueue();
    std::map<std::string, int64_t> hits;
    // Without counts read beforehand, the title and field values are
    // decrypted and counted at the first plain word, for every plain word of
    // the text: one decryption per search.
    std::optional<PlainWordCounts> own;
    size_t plainWord = 0;  // the index of the next plain word among the query's
    for (const auto& term : query.terms()) {
        switch (term.kind) {
            case SearchQuery::Kind::Kind:
                if (owner_.isMatchingFileType(term.argument)) hits[term.text] = 1;
                break;
            case SearchQuery::Kind::Favorite:
                if ((term.argument == "yes" && owner_.isFavorite()) || (term.argument == "no" && !owner_.isFavorite()))
                    hits[term.text] = 1;
                break;
            case SearchQuery::Kind::Every:
                hits[term.text] = 1;
                break;
            case SearchQuery::Kind::Category: {
                auto category = owner_.categoryIC();
                // The category's name is the user's own text: it is compared, never logged.
                const std::string name = platform::unicode::lowercase(
                    TextFormat::replaceAll(category ? category->localizedName().value_or("") : "", " ", ""));
                if (extensionUtil::contain(name, term.argument)) hits[term.text] = 1;
                break;
            }
            case SearchQuery::Kind::Plain: {
                if (!plainCounts) {
                    own.emplace(query, 1);
                    auto count = [&](const std::optional<std::string>& clear) {
                        if (clear) own->addText(0, *clear);
                    };
                    count(owner_.title());
                    // A field without a stored value has nothing to match: a search makes no row.
                    for (const auto& field : owner_.FieldInteractionControllers()) count(field->storedValue());
                    plainCounts = own->countsAt(0);
                }
                const size_t word = plainWord++;
                const int64_t count = word < plainCounts->size() ? (*plainCounts)[word] : 0;
                if (count >= 1) hits[term.text] = count;
                break;
            }
        }
    }
    return hits;
}

PlainWordCounts ItemSearchReader::plainWordCountsOfItems(const ItemICList& items, const SearchQuery& query,
                                                         const std::vector<bool>* only,
                                                         const SealedSearchTexts* known, SealedSearchTexts* kept) {
    platform::assertMainQueue();
    PlainWordCounts counts(query, items.size());
    if (!query.hasPlainTerm() || items.empty()) return counts;  // filters read no field
    // The stores, keys and values of the vault the list's controllers are of.
    const ItemServices& services = *items.services();

    // Items of one template share its default item: it is looked up once per
    // template instead of once per item. Its lookup depends only on the item's
    // configuration type name and its type (whose name the lookup reads): the
    // name is read where it is stored (the items are held meanwhile), the type
    // by its record, held here so that one record is one object.
    struct Template {
        std::optional<std::string_view> configTypeName;
        std::shared_ptr<TYPE> type;
        std::shared_ptr<ITEM> defaultItem;
    };
    std::vector<Template> defaults;

    // Per default item: each field name of its template with the number of its
    // fields that show it (a field shows the first stored value of its name;
    // icons are never searched), read once per template.
    struct NameUse {
        std::string name;
        size_t times = 0;
    };
    std::map<const ITEM*, std::vector<NameUse>> usesOf;
    auto usesFor = [&](const std::shared_ptr<ITEM>& defaultItem) -> const std::vector<NameUse>& {
        auto [entry, made] = usesOf.try_emplace(defaultItem.get());
        if (!made || !defaultItem) return entry->second;
        for (const auto& definition : ItemInterationController::sortedFieldDefinitions(*defaultItem)) {
            const auto name = definition ? definition->FIELD_NAMEInPlace() : std::nullopt;
            if (!name) continue;
            auto use = std::find_if(entry->second.begin(), entry->second.end(),
                                    [&](const NameUse& known) { return known.name == *name; });
            if (use == entry->second.end())
                use = entry->second.insert(entry->second.end(), NameUse{std::string(*name), 0});
            if (definition->FIELD_TYPE() != FieldInteractionController::kIconType) ++use->times;
        }
        return entry->second;
    };

    // Values sealed with a device key are deciphered per device, a pass of
    // each device's prepared cipher over every kPassValues values read: the
    // sealed copies and clear bytes of one pass stay small and are reused by
    // the next, whatever the number of items. Values kept in the clear are
    // taken at once.
    constexpr size_t kPassValues = 1024;
    // Items read wholly from their records, whose texts that hold a plain
    // word are kept sealed in `kept` for a search that extends this one.
    std::vector<bool> fromRecord(kept ? items.size() : 0, false);
    auto keeps = [&](size_t place) { return kept && place < fromRecord.size() && fromRecord[place]; };
    struct Pending {
        size_t place;
        size_t times;
        ShortValueBatch* batch;
        size_t index;
        std::optional<std::string_view> device;
        size_t stagedFrom;  // its sealed copy in `staged`, when kept
        size_t stagedLength;
    };
    std::vector<uint8_t> staged;
    std::map<std::string, ShortValueBatch, std::less<>> batches;
    std::vector<Pending> pending;
    pending.reserve(kPassValues);
    auto decipherPending = [&] {
        for (auto& [device, batch] : batches)
            if (batch.count()) batch.decrypt();
        for (const Pending& value : pending) {
            const auto text = value.batch->clearValue(value.index);
            if (text &&
                DataKeyFactory::isDataConsistent(
                    std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text->data()), text->size())) &&
                counts.addText(value.place, *text, value.times) && keeps(value.place))
                kept->addText(value.place,
                              std::span<const uint8_t>(staged.data() + value.stagedFrom, value.stagedLength),
                              value.times, value.device);
        }
        pending.clear();
        staged.clear();
        for (auto& [device, batch] : batches) batch.clear();
    };
    const EncFileManagement* files = &services.files();
    std::string clear;  // values kept in the clear pass through here; wiped at the end
    // The batch of a device's values, and the device's name as the batch's
    // key holds it (it lives as long as the batches).
    using BatchOf = std::pair<ShortValueBatch*, std::optional<std::string_view>>;
    auto batchFor = [&](std::optional<std::string_view> device) -> BatchOf {
        if (!device) return {nullptr, std::nullopt};
        auto found = batches.find(*device);
        if (found == batches.end())
            found = batches.try_emplace(std::string(*device), std::string(*device), files->dataKeys()).first;
        return {&found->second, std::string_view(found->first)};
    };
    auto take = [&](size_t place, size_t times, std::span<const uint8_t> sealed, const BatchOf& batchOf) {
        if (sealed.empty()) return;
        const auto& [batch, name] = batchOf;
        if (batch) {
            const size_t from = staged.size();
            if (keeps(place)) staged.insert(staged.end(), sealed.begin(), sealed.end());
            pending.push_back({place, times, batch, batch->add(sealed), name, from, staged.size() - from});
            if (pending.size() >= kPassValues) decipherPending();
        } else if (files->decryptBytesWithDeviceRef(sealed, nullptr, clear)) {
            if (counts.addText(place, clear, times) && keeps(place)) kept->addText(place, sealed, times, std::nullopt);
        }
    };

    // The items whose field rows are read here, by context (whose records,
    // held by the list or its controllers, the sealed values point into).
    // What an item needs to read its field rows, its context, field names in
    // use and cipher batch, is the same for every item of a context,
    // template and device: each is kept once as a shape, and each place
    // holds the index of its item's shape (kNotRead for an item read
    // otherwise).
    std::vector<std::shared_ptr<platform::NSManagedObjectContext>> contexts;
    struct Shape {
        uint32_t context;  // in `contexts`
        const std::vector<NameUse>* uses;
        BatchOf batch;
    };
    std::vector<Shape> shapes;
    auto shapeOf = [&](uint32_t context, const std::vector<NameUse>* uses, const BatchOf& batch) {
        auto found = std::find_if(shapes.begin(), shapes.end(), [&](const Shape& known) {
            return known.context == context && known.uses == uses && known.batch.first == batch.first;
        });
        if (found == shapes.end()) found = shapes.insert(shapes.end(), Shape{context, uses, batch});
        return static_cast<uint32_t>(found - shapes.begin());
    };
    constexpr uint32_t kNotRead = UINT32_MAX;
    std::vector<uint32_t> shapeAt;
    // The record an item is read through: its controller's when made.
    auto recordAt = [&](size_t place) -> ITEM* {
        return items.isMade(place) ? items.madeAt(place)->item().get() : items.item(place).get();
    };
    // Per store: whether an item of it without a controller is read from its
    // record alone, as a controller made for it would read it (a started
    // store other than the configuration's, whose items are templates).
    struct Store {
        std::shared_ptr<platform::NSManagedObjectContext> context;
        bool readable;
    };
    std::vector<Store> stores;
    const ContextManagement* management = &services.stores();
    auto readable = [&](const std::shared_ptr<platform::NSManagedObjectContext>& context) {
        auto known = std::find_if(stores.begin(), stores.end(), [&](const Store& s) { return s.context == context; });
        if (known != stores.end()) return known->readable;
        const auto store = management->contextForManagedObjectContext(context);
        const bool read = store && store->name() != ContextManagement::kConfigContextName &&
                          management->isStartedForType(*store);
        stores.push_back({context, read});
        return read;
    };
    // Per device: whether its data key is loaded (else titles read as empty).
    std::map<std::string, bool, std::less<>> keyLoaded;
    auto hasKey = [&](std::string_view device) {
        auto known = keyLoaded.find(device);
        if (known == keyLoaded.end())
            known = keyLoaded.emplace(std::string(device),
                                      services.dataKeys().hasDataKeyForDevice(std::string(device)))
                        .first;
        return known->second;
    };
    auto templateOf = [&](const ITEM& item) {
        const auto type = item.TYPE_REL();
        const auto configTypeName = item.CONFIG_TYPENAMEInPlace();
        return std::find_if(defaults.begin(), defaults.end(), [&](const Template& known) {
            return known.type == type && known.configTypeName == configTypeName;
        });
    };

    for (size_t place = 0; place < items.size(); ++place) {
        if (only && (place >= only->size() || !(*only)[place])) continue;
        // An item read wholly from its record by the search this one extends:
        // its texts that held the earlier words are all that can hold these.
        if (known && known->has(place) && !items.isMade(place)) {
            if (kept) fromRecord[place] = true;
            known->forEachText(place, [&](const SealedSearchTexts::Text& text) {
                take(place, text.times, text.sealed, batchFor(text.device));
            });
            counts.markRead(place);
            continue;
        }
        // An item without a controller holds no changes: it is read from its
        // record when its store and template are known, and otherwise through
        // a controller made for it alone and dropped after it (the first item
        // of each template), so the list stays without controllers.
        std::shared_ptr<ItemInterationController> transient;
        ItemInterationController* itemIC = nullptr;
        std::shared_ptr<platform::NSManagedObjectContext> context;
        std::shared_ptr<ITEM> defaultItem;
        if (!items.isMade(place)) {
            const auto& record = items.item(place);
            if (!record) continue;
            context = record->managedObjectContext();
            if (!context) continue;  // no information available
            auto found = readable(context) ? templateOf(*record) : defaults.end();
            if (found != defaults.end()) {
                defaultItem = found->defaultItem;
            } else {
                transient = ItemInterationController::ItemInterationControllerWithItem(record, items.services());
                itemIC = transient.get();
            }
        } else {
            itemIC = items.madeAt(place).get();
        }
        if (itemIC) {
            // Fields already in memory may hold changes: such an item reads its own.
            // So do templates, whose values are shown translated.
            if (itemIC->fieldsAreLoaded() || itemIC->informationIsNotAvailable() ||
                itemIC->isTemplateConfig())
                continue;
            if (!itemIC->defaultConfigItemIsKnown()) {
                auto found = templateOf(*itemIC->item());
                if (found == defaults.end())
                    defaults.push_back({itemIC->item()->CONFIG_TYPENAMEInPlace(), itemIC->item()->TYPE_REL(),
                                        itemIC->DefaultConfigItem()});
                else
                    itemIC->adoptDefaultConfigItem(found->defaultItem);
            }
            defaultItem = itemIC->DefaultConfigItem();
            context = itemIC->item()->managedObjectContext();
        }
        const auto& item = itemIC ? itemIC->item() : items.item(place);
        auto known = std::find(contexts.begin(), contexts.end(), context);
        if (known == contexts.end()) known = contexts.insert(contexts.end(), context);
        const auto device = item->ENCRYPT_DEVICEInPlace();
        if (shapeAt.empty()) shapeAt.assign(items.size(), kNotRead);  // sized once, at the first item read here
        shapeAt[place] =
            shapeOf(static_cast<uint32_t>(known - contexts.begin()), &usesFor(defaultItem), batchFor(device));
        // The title as title() gives it, its sealed name deciphered with the
        // field values. Counts do not depend on the order of the texts; an
        // item whose fields cannot be read here is not marked read, and
        // counts its own texts.
        if (!itemIC) {
            if (kept) fromRecord[place] = true;
            // A stored item's title, as titleSource() answers for it: empty
            // while its device's key is not loaded.
            if (!device || hasKey(*device))
                if (const auto sealed = item->ENC_ITEM_NAMEInPlace()) take(place, 1, *sealed, batchFor(device));
            continue;
        }
        const auto title = itemIC->titleSource();
        if (const auto* text = std::get_if<std::optional<std::string>>(&title)) {
            if (*text) counts.addText(place, **text);
        } else if (const auto& sealed = std::get<ItemInterationController::SealedTitle>(title); sealed.sealed) {
            take(place, 1, *sealed.sealed,
                 batchFor(sealed.device ? std::optional<std::string_view>(*sealed.device) : std::nullopt));
        }
    }

    for (uint32_t group = 0; group < contexts.size(); ++group) {
        const auto& context = contexts[group];
        auto inGroup = [&](size_t place) {
            return shapeAt[place] != kNotRead && shapes[shapeAt[place]].context == group;
        };
        // The names in use by this context's items, in the order their shapes first came.
        std::vector<platform::Value> names;
        for (const Shape& shape : shapes) {
            if (shape.context != group) continue;
            for (const auto& use : *shape.uses)
                if (use.times && std::find(names.begin(), names.end(), platform::Value(use.name)) == names.end())
                    names.emplace_back(use.name);
        }
        // Each item's flags in `seen`, one per name of its template, from
        // seenFrom(place): the place times as many names when every template
        // of this context has that many, else from a table of where each
        // item's flags start.
        size_t stride = 0;
        bool uniform = true;
        for (const Shape& shape : shapes) {
            if (shape.context != group) continue;
            uniform = uniform && (stride == 0 || shape.uses->size() == stride);
            stride = std::max(stride, shape.uses->size());
        }
        const size_t count = items.size();
        std::vector<uint32_t> seenTable;
        if (!uniform) {
            seenTable.assign(count + 1, 0);
            for (size_t place = 0; place < count; ++place)
                seenTable[place + 1] =
                    seenTable[place] +
                    (inGroup(place) ? static_cast<uint32_t>(shapes[shapeAt[place]].uses->size()) : 0);
        }
        auto seenFrom = [&](size_t place) { return uniform ? place * stride : size_t{seenTable[place]}; };
        std::vector<bool> seen(seenFrom(count), false);
        std::vector<bool> read;
        if (!names.empty())
            read = context->visitStoredMembersMatching(
                count,
                [&](size_t place) -> platform::NSManagedObject* { return inGroup(place) ? recordAt(place) : nullptr; },
                "FIELD_VALUES", "FIELD_NAME", names, {"FIELD_NAME", "ENC_STRING_CONTENT"},
                [&](size_t place, const platform::StoredRow& row) {
                    const std::string_view name = row.text(0);
                    const Shape& shape = shapes[shapeAt[place]];
                    const auto& itemUses = *shape.uses;
                    auto use = std::find_if(itemUses.begin(), itemUses.end(),
                                            [&](const NameUse& known) { return known.name == name; });
                    if (use == itemUses.end()) return;
                    auto done = seen[seenFrom(place) + static_cast<size_t>(use - itemUses.begin())];
                    if (done || !use->times) return;
                    done = true;  // later rows of the name are shown by no field
                    take(place, use->times, row.bytes(1), shape.batch);
                });
        // Without a name to read, every item of the context is read; else
        // those with changes pending are not, and count their own texts.
        for (size_t place = 0; place < count; ++place)
            if (names.empty() ? inGroup(place) : read[place]) counts.markRead(place);
    }
    decipherPending();
    secureZero(clear.data(), clear.size());
    if (kept) {
        for (size_t place = 0; place < fromRecord.size(); ++place)
            if (fromRecord[place] && counts.isRead(place)) kept->addItem(place);
        kept->seal();
    }
    return counts;
}

}  // namespace kestrin
