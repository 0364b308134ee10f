#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/UIColor.h"

namespace platform {

// The tint colours the appearance defaults give, as one read-only table that
// any thread may hold: a view drawn off the main thread (a card capture)
// reads the table published last, never the registry being changed.
class UIAppearanceTintTable {
public:
    struct Rule {
        std::string className;
        std::vector<std::string> containerClasses;
        UIColor color;
    };
    explicit UIAppearanceTintTable(std::vector<Rule> rules) : rules_(std::move(rules)) {}

    // The tint for a view of the class: a rule of the class or of "UIView"
    // whose containers all hold the view (`containedIn` answers for one
    // container class), else the rule of the class alone, else the rule of
    // "UIView" alone; none when no rule applies.
    std::optional<UIColor> tintFor(const std::string& className,
                                   const std::function<bool(const std::string&)>& containedIn) const;
    bool empty() const { return rules_.empty(); }

private:
    std::vector<Rule> rules_;
};

// The appearance defaults an app sets for a class of views (bar tint colours,
// title attributes, fonts), recorded by class name and, optionally, by the
// classes the views must be contained in. Setting "tintColor" publishes a new
// tint table, which views read for their tint (UIView::tintColor); the other
// properties are read back by screens and tests. Setting and reading the
// registry: main thread only; the tint table: any thread.
class UIAppearance {
public:
    static constexpr const char* kTintColorProperty = "tintColor";

    static UIAppearance& forClass(const std::string& className);
    static UIAppearance& forClassWhenContainedIn(const std::string& className,
                                                 const std::vector<std::string>& containerClasses);
    // Forgets every recorded default (tests).
    static void reset();
    // The tint table published last (never null).
    static std::shared_ptr<const UIAppearanceTintTable> tintTable();

    void set(const std::string& property, std::any value);
    const std::any* get(const std::string& property) const;
    template <class T>
    const T* getAs(const std::string& property) const {
        const std::any* value = get(property);
        return value ? std::any_cast<T>(value) : nullptr;
    }
    const std::map<std::string, std::any>& properties() const { return properties_; }

private:
    static void publishTintTable();

    std::string className_;
    std::vector<std::string> containerClasses_;
    std::map<std::string, std::any> properties_;
};

}  // namespace platform
