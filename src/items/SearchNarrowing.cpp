/*
 * Remembers what the last finished search matched and decides whether the next one may skip the
 * rest. A search calls begin, which snapshots the stores and keys and compares them, the list and
 * the words with the remembered ones; on a match it hands out the earlier matches and sealed
 * texts. After ranking, the search passes the same Start to end, which replaces the memory. A
 * search that stops early does not call end, so the older memory stays and is compared again next
 * time.
 */
#include "items/SearchNarrowing.h"

#include <algorithm>

#include "items/SearchQuery.h"
#include "platform/coredata/NSManagedObjectContext.h"
#include "platform/dispatch/MainQueueCheck.h"
#include "store/ContextManagement.h"
#include "store/ContextObject.h"
#include "store/ITEM.h"
#include "store/Vault.h"

namespace kestrin {

namespace {

// Whether a name held weakly and a holder name the same owner: a weak name
// keeps its owner's place taken, so a later object never answers to it.
template <typename Held>
bool sameOwner(const std::weak_ptr<const void>& named, const Held& held) {
    // Neither ordering before the other means both share one control block; two empty pointers
    // count as the same owner too.
    return !named.owner_before(held) && !held.owner_before(named);
}

}  // namespace

bool SearchNarrowing::Sources::operator==(const Sources& other) const {
    if (!sameOwner(keys, other.keys) || stores.size() != other.stores.size()) return false;
    // Stores are compared by position, which works because sourcesOf lists them in a fixed order:
    // the configuration store first, then the others as the list first reaches them.
    for (size_t i = 0; i < stores.size(); ++i)
        if (!sameOwner(stores[i].context, other.stores[i].context) || !(stores[i].stamp == other.stores[i].stamp) ||
            stores[i].started != other.stores[i].started)
            return false;
    return true;
}

std::optional<SearchNarrowing::Sources> SearchNarrowing::sourcesOf(const ItemICList& items) const {
    const ContextManagement* management = vault_->stores().get();
    std::vector<std::shared_ptr<platform::NSManagedObjectContext>> contexts;
    if (const auto config = management->availableConfigContext(); config && config->moc())
        contexts.push_back(config->moc());
    const platform::NSManagedObjectContext* last = nullptr;  // items of one store mostly come together
    for (size_t place = 0; place < items.size(); ++place) {
        const auto& record = items.item(place);
        if (!record) continue;
        auto context = record->managedObjectContext();
        if (!context || context.get() == last) continue;
        last = context.get();
        // The check against the last context only spares this scan; a store met again later, as in
        // A, B, A, is still listed once.
        if (std::find(contexts.begin(), contexts.end(), context) == contexts.end()) contexts.push_back(context);
    }
    Sources sources;
    for (const auto& context : contexts) {
        // Unsaved changes can change again without a write to the store: nothing to compare.
        if (context->hasChanges()) return std::nullopt;
        const auto stamp = context->storeStamp();
        if (!stamp) return std::nullopt;
        const auto store = management->contextForManagedObjectContext(context);
        sources.stores.push_back({context, *stamp, store && management->isStartedForType(*store)});
    }
    sources.keys = vault_->dataKeys()->availableKeys();
    return sources;
}

std::vector<std::string> SearchNarrowing::plainWordsOf(const SearchQuery& query) {
    std::vector<std::string> words;
    // A word folded to nothing hits nothing: it narrows nothing either.
    for (const auto& term : query.terms())
        if (term.kind == SearchQuery::Kind::Plain && !term.argument.empty()) words.push_back(term.argument);
    return words;
}

// An item is a hit as soon as one term is found, so each later term needs an earlier word inside
// it. After "tax", "taxi" narrows, but "taxi 42" does not: an item holding just 42 was not matched
// before. A filter term or a word folded to nothing also fails here.
bool SearchNarrowing::narrows(const std::vector<std::string>& earlierWords, const SearchQuery& later) {
    return std::all_of(later.terms().begin(), later.terms().end(), [&](const SearchQuery::Term& term) {
        return term.kind == SearchQuery::Kind::Plain &&
               std::any_of(earlierWords.begin(), earlierWords.end(), [&](const std::string& earlier) {
                   return term.argument.find(earlier) != std::string::npos;
               });
    });
}

bool SearchNarrowing::narrows(const SearchQuery& earlier, const SearchQuery& later) {
    return narrows(plainWordsOf(earlier), later);
}

SearchNarrowing::Start SearchNarrowing::begin(const ItemICList& items, const SearchQuery& query) const {
    platform::assertMainQueue();
    Start start;
    // Leaving the sources unset also makes end forget the last search and keep nothing of this
    // one.
    if (plainWordsOf(query).empty()) return start;  // narrows nothing, now or next
    start.sources = sourcesOf(items);
    if (last_ && start.sources && last_->sources == *start.sources && items.hasIdentity(last_->list) &&
        items.size() == last_->size && narrows(last_->words, query)) {
        start.candidates = last_->matched;
        start.texts = last_->texts;
    }
    return start;
}

void SearchNarrowing::end(const ItemICList& items, const SearchQuery& query, const Start& start,
                          const std::vector<uint32_t>& places, SealedSearchTexts texts) {
    platform::assertMainQueue();
    // Cleared first, so a search without sources leaves no older matches behind.
    last_.reset();
    if (!start.sources) return;
    // The sources are those taken at begin, not read again: a write made during the search then
    // differs at the next comparison and forces a full read.
    Last last{items.identity(), items.size(), plainWordsOf(query), std::vector<bool>(items.size(), false),
              *start.sources, std::make_shared<const SealedSearchTexts>(std::move(texts))};
    // Places count in the whole list even after a narrowed search, so the flags line up with the
    // next one: of five items, places 3 and 1 give no, yes, no, yes, no.
    for (uint32_t place : places)
        if (place < last.matched.size()) last.matched[place] = true;
    last_ = std::move(last);
}

}  // namespace kestrin
