/*
 * Turns a key string into a typed value of an item, and gives such values a text form and an
 * order. valueForKey is the one place where keys are matched; textForKey builds on it and formats
 * whatever type comes back. compare works on two values already read, so a sort can read each
 * item's value once and compare afterwards.
 */
#include "ui/browse/ItemKeyValue.h"

#include <cmath>

#include "platform/foundation/TextFolding.h"
#include "items/ItemInterationController.h"

namespace kestrin {

namespace {

std::optional<std::string> text(const std::optional<std::string>& value) { return value; }

}  // namespace

ItemKeyValue::Value ItemKeyValue::valueForKey(ItemInterationController& item, const std::string& key) {
    auto fromText = [](const std::optional<std::string>& value) -> Value {
        if (!value) return std::monostate{};
        return *value;
    };
    if (key == "order") return item.order();
    if (key == "favoriteOrder") return item.favoriteOrder();
    // A missing title becomes an empty text, not "no value", so it sorts among the texts, while a
    // missing login or password sorts ahead of them.
    if (key == "title") return item.title().value_or("");
    if (key == "mainLogin") return fromText(item.mainLogin());
    if (key == "mainPassword") return fromText(item.mainPassword());
    if (key == "mainPasswordSecurityLevel") return double(item.mainPasswordSecurityLevel());
    if (key == "mainPasswordSecurityLevelDescription") return item.mainPasswordSecurityLevelDescription().value_or("");
    if (key == "lastModifDate") {
        auto date = item.lastModifDate();
        if (!date) return std::monostate{};
        return *date;
    }
    if (key == "lastModificationDateShortFormat") return item.lastModificationDateShortFormat();
    if (key == "lastGroupedModificationDate") return item.lastGroupedModificationDate();
    if (key == "fileSize") return double(item.fileSize());
    if (key == "itemSize") return item.itemSize();
    if (key == "groupedItemSize") return item.groupedItemSize();
    return std::monostate{};
}

std::optional<std::string> ItemKeyValue::textForKey(ItemInterationController& item, const std::string& key) {
    auto value = valueForKey(item, key);
    if (auto* s = std::get_if<std::string>(&value)) return *s;
    // Rounds to the nearest whole number, halves away from zero: 2.5 gives "3".
    if (auto* d = std::get_if<double>(&value)) return std::to_string(static_cast<long long>(std::llround(*d)));
    if (auto* date = std::get_if<platform::Date>(&value)) return ItemInterationController::shortDateFormat(*date);
    return text(std::nullopt);
}

int ItemKeyValue::compare(const Value& a, const Value& b, bool caseInsensitive) {
    // The index follows the order of the types in Value: none 0, number 1, text 2, date 3. A
    // number against a text therefore gives -1 whatever they hold, and reordering the variant
    // would change the sorting.
    if (a.index() != b.index()) return a.index() < b.index() ? -1 : 1;
    if (auto* x = std::get_if<double>(&a)) {
        double y = std::get<double>(b);
        return *x < y ? -1 : (*x > y ? 1 : 0);
    }
    if (auto* x = std::get_if<std::string>(&a)) {
        const auto& y = std::get<std::string>(b);
        // Both sides are folded, so "Bank" and "bank" come out equal (0) when case is ignored. The
        // result of compare may be any integer and is reduced to -1, 0 or 1 below.
        int r = caseInsensitive ? platform::TextFolding::fold(*x, platform::TextFolding::Case)
                                      .compare(platform::TextFolding::fold(y, platform::TextFolding::Case))
                                : x->compare(y);
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    if (auto* x = std::get_if<platform::Date>(&a)) {
        const auto& y = std::get<platform::Date>(b);
        return *x < y ? -1 : (y < *x ? 1 : 0);
    }
    // Reached when neither side has a value: they count as equal.
    return 0;
}

}  // namespace kestrin
