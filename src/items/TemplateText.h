#pragma once

#include <functional>
#include <string>

namespace kestrin {

// The texts of the configuration store's templates (template and template-set
// titles, the values of template fields) in the user's language. The settings
// register the localiser that picks the device country's string table when
// the app carries one; until then, and in tests that register none, the main
// bundle's table itself is used.
class TemplateText {
public:
    static constexpr const char* kTable = "Localizable";
    // The text of a key in a table; the key itself when the table lacks it.
    using Localizer = std::function<std::string(const std::string& key, const std::string& table)>;

    // Registers the localiser; an empty one goes back to the bundle's table.
    // Call at start-up, before templates are shown.
    static void setLocalizer(Localizer localizer);
    // The template text of `key`, from the table "Localizable".
    static std::string localize(const std::string& key);
};

}  // namespace kestrin
