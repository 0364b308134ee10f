/*
 * Stores appearance values by class, and by class within containers, and publishes the tint
 * colours separately as a read-only table. Changes to a tint or a reset rebuild that table from
 * the registry and swap it in under a mutex. A reader takes a shared pointer from tintTable() and
 * can go on using its table while a newer one replaces it.
 */
#include "platform/uikit/UIAppearance.h"

#include <algorithm>
#include <mutex>

#include "platform/dispatch/MainQueueCheck.h"

namespace platform {

namespace {

constexpr const char* kAnyViewClass = "UIView";

// A std::map keeps its entries in place as others are added, so the references handed out stay
// valid until reset() clears it.
std::map<std::string, UIAppearance>& registry() {
    static std::map<std::string, UIAppearance> appearances;
    return appearances;
}

std::mutex& tintTableMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const UIAppearanceTintTable>& publishedTintTable() {
    // Starts as an empty table, so tintTable() has one to return before any tint is set.
    static std::shared_ptr<const UIAppearanceTintTable> table =
        std::make_shared<const UIAppearanceTintTable>(std::vector<UIAppearanceTintTable::Rule>{});
    return table;
}

}  // namespace

std::optional<UIColor> UIAppearanceTintTable::tintFor(const std::string& className,
                                                      const std::function<bool(const std::string&)>& containedIn) const {
    // Every view is a "UIView": a rule for it covers every class, after the
    // rules of the class itself. A rule with containers comes first.
    const Rule* plain = nullptr;
    const Rule* plainView = nullptr;
    // A matching rule with containers returns at once, even a "UIView" one against a plain rule
    // for the exact class. Plain rules are only remembered until the loop ends: with UIView red
    // and UIButton blue, a UIButton gets blue and a UILabel red.
    for (const Rule& rule : rules_) {
        const bool exact = rule.className == className;
        if (!exact && rule.className != kAnyViewClass) continue;
        if (rule.containerClasses.empty()) {
            (exact ? plain : plainView) = &rule;
            continue;
        }
        // All the containers must match; without a containedIn function, rules with containers are
        // passed over.
        if (containedIn && std::all_of(rule.containerClasses.begin(), rule.containerClasses.end(), containedIn))
            return rule.color;
    }
    if (plain) return plain->color;
    if (plainView) return plainView->color;
    return std::nullopt;
}

UIAppearance& UIAppearance::forClass(const std::string& className) {
    UIAppearance& appearance = registry()[className];
    appearance.className_ = className;
    return appearance;
}

UIAppearance& UIAppearance::forClassWhenContainedIn(const std::string& className,
                                                    const std::vector<std::string>& containerClasses) {
    assertMainQueue();
    // For UILabel in A and B the key is "UILabel in A B". The order counts: B and A make a
    // separate entry.
    std::string key = className + " in";
    for (const auto& c : containerClasses) key += " " + c;
    UIAppearance& appearance = registry()[key];
    appearance.className_ = className;
    appearance.containerClasses_ = containerClasses;
    return appearance;
}

void UIAppearance::reset() {
    assertMainQueue();
    registry().clear();
    publishTintTable();
}

std::shared_ptr<const UIAppearanceTintTable> UIAppearance::tintTable() {
    std::lock_guard<std::mutex> lock(tintTableMutex());
    return publishedTintTable();
}

void UIAppearance::set(const std::string& property, std::any value) {
    assertMainQueue();
    properties_[property] = std::move(value);
    if (property == kTintColorProperty) publishTintTable();
}

const std::any* UIAppearance::get(const std::string& property) const {
    assertMainQueue();
    auto it = properties_.find(property);
    // Points at the stored value itself, so it must not be used after reset().
    return it == properties_.end() ? nullptr : &it->second;
}

void UIAppearance::publishTintTable() {
    std::vector<UIAppearanceTintTable::Rule> rules;
    for (const auto& [key, appearance] : registry()) {
        auto it = appearance.properties_.find(kTintColorProperty);
        if (it == appearance.properties_.end()) continue;
        // any_cast needs the exact type; a tint stored as something other than UIColor gives no
        // rule.
        if (const auto* color = std::any_cast<UIColor>(&it->second))
            rules.push_back({appearance.className_, appearance.containerClasses_, *color});
    }
    auto table = std::make_shared<const UIAppearanceTintTable>(std::move(rules));
    // The table is built before the lock is taken, so readers wait only for the pointer to change.
    std::lock_guard<std::mutex> lock(tintTableMutex());
    publishedTintTable() = std::move(table);
}

}  // namespace platform
