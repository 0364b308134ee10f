#include "ui/browse/ItemKeyValue.h"

#include <cctype>
#include <algorithm>
#include <cmath>

#include "platform/foundation/TextFolding.h"
#include "items/ItemInterationController.h"
#include "platform/foundation/NSBundle.h"

namespace kestrin {

namespace {

ItemKeyValue::StrengthLevel& strengthLevel() {
    static ItemKeyValue::StrengthLevel level;
    return level;
}

ItemKeyValue::StrengthDescription& strengthDescription() {
    static ItemKeyValue::StrengthDescription description;
    return description;
}

// Length and kinds of characters: none 0; then 1 (very weak) to 5 (very strong).
int plainEstimate(const std::string& password) {
    if (password.empty()) return 0;
    bool lower = false, upper = false, digit = false, other = false;
    for (unsigned char c : password) {
        if (std::islower(c)) lower = true;
        else if (std::isupper(c)) upper = true;
        else if (std::isdigit(c)) digit = true;
        else other = true;
    }
    const int kinds = int(lower) + int(upper) + int(digit) + int(other);
    int level = 1;
    if (password.size() >= 8) ++level;
    if (password.size() >= 12) ++level;
    if (kinds >= 3) ++level;
    if (kinds == 4 && password.size() >= 10) ++level;
    return std::min(level, 5);
}

std::optional<std::string> text(const std::optional<std::string>& value) { return value; }

}  // namespace

void ItemKeyValue::setStrengthChecker(StrengthLevel level, StrengthDescription description) {
    strengthLevel() = std::move(level);
    strengthDescription() = std::move(description);
}

int ItemKeyValue::securityLevelForPassword(const std::optional<std::string>& password) {
    const std::string value = password.value_or("");
    if (strengthLevel()) return strengthLevel()(value);
    return plainEstimate(value);
}

std::string ItemKeyValue::securityLevelDescription(int level) {
    if (strengthDescription()) return strengthDescription()(level);
    static const char* const kLabels[] = {"No password", "Very weak", "Weak", "Medium", "Good", "Very strong"};
    return platform::NSLocalizedString(kLabels[std::clamp(level, 0, 5)]);
}

ItemKeyValue::Value ItemKeyValue::valueForKey(ItemInterationController& item, const std::string& key) {
    auto fromText = [](const std::optional<std::string>& value) -> Value {
        if (!value) return std::monostate{};
        return *value;
    };
    if (key == "order") return item.order();
    if (key == "favoriteOrder") return item.favoriteOrder();
    if (key == "title") return item.title().value_or("");
    if (key == "mainLogin") return fromText(item.mainLogin());
    if (key == "mainPassword") return fromText(item.mainPassword());
    if (key == "mainPasswordSecurityLevel") return double(securityLevelForPassword(item.mainPassword()));
    if (key == "mainPasswordSecurityLevelDescription") {
        return securityLevelDescription(securityLevelForPassword(item.mainPassword()));
    }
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
    if (auto* d = std::get_if<double>(&value)) return std::to_string(static_cast<long long>(std::llround(*d)));
    if (auto* date = std::get_if<platform::Date>(&value)) return ItemInterationController::shortDateFormat(*date);
    return text(std::nullopt);
}

int ItemKeyValue::compare(const Value& a, const Value& b, bool caseInsensitive) {
    if (a.index() != b.index()) return a.index() < b.index() ? -1 : 1;
    if (auto* x = std::get_if<double>(&a)) {
        double y = std::get<double>(b);
        return *x < y ? -1 : (*x > y ? 1 : 0);
    }
    if (auto* x = std::get_if<std::string>(&a)) {
        const auto& y = std::get<std::string>(b);
        int r = caseInsensitive ? platform::TextFolding::fold(*x, platform::TextFolding::Case)
                                      .compare(platform::TextFolding::fold(y, platform::TextFolding::Case))
                                : x->compare(y);
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    if (auto* x = std::get_if<platform::Date>(&a)) {
        const auto& y = std::get<platform::Date>(b);
        return *x < y ? -1 : (y < *x ? 1 : 0);
    }
    return 0;
}

}  // namespace kestrin
