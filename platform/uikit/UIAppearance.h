#pragma once

#include <any>
#include <map>
#include <string>
#include <vector>

namespace platform {

// The appearance defaults an app sets for a class of views (bar tint colours,
// title attributes, fonts), recorded by class name and, optionally, by the
// classes the views must be contained in. Views do not apply them; screens
// and tests read them back. Main thread only.
class UIAppearance {
public:
    static UIAppearance& forClass(const std::string& className);
    static UIAppearance& forClassWhenContainedIn(const std::string& className,
                                                 const std::vector<std::string>& containerClasses);
    // Forgets every recorded default (tests).
    static void reset();

    void set(const std::string& property, std::any value) { properties_[property] = std::move(value); }
    const std::any* get(const std::string& property) const;
    template <class T>
    const T* getAs(const std::string& property) const {
        const std::any* value = get(property);
        return value ? std::any_cast<T>(value) : nullptr;
    }
    const std::map<std::string, std::any>& properties() const { return properties_; }

private:
    std::map<std::string, std::any> properties_;
};

}  // namespace platform
