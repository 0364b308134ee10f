/*
 * Loads the seed folder into a ConfigurationSeed, stopping at the first problem found. A
 * SeedReader walks the files in dependency order, so that a name used in one file can be looked up
 * among those already read from another. Each file is parsed to JSON by parseFile, and each object
 * in it is read through an ObjectReader that tracks which keys were asked for. One Problem, owned
 * by load() and shared by reference, collects the first failure. The helpers return false or
 * nothing once it is set, and load() turns it into the platform error.
 */
#include "store/ConfigurationSeed.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string_view>

#include "platform/foundation/NSFileManager.h"

namespace kestrin {

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// The field types a definition may have (the design-mode editor offers the
// same fourteen), plus "Url", which older definitions carry and readers accept.
constexpr std::array<std::string_view, 15> kFieldTypes = {
    "String", "Long String", "UserName", "AlphaNumeric ID", "Numeric ID", "Numeric Password", "Phone Number",
    "Email",  "Password",    "URL",      "ImageButton",     "Date",       "MonthYear",        "Time",
    "Url"};
// Matched exactly, case included. The count must equal the number of entries here and in the other
// lists: a larger one would compile and pad the list with empty texts, which oneOf would then
// accept as a value.
constexpr std::array<std::string_view, 5> kKeyboardTypes = {"String", "URL", "Password", "Number", "Email Address"};
constexpr std::array<std::string_view, 4> kSearchCriteria = {"ALWAYS", "NEVER", "PRIVATE_BROWSER_ONLY", ""};
constexpr std::array<std::string_view, 5> kPreviewSections = {"0-GENERIC", "1-SPECIFIC", "2-SHOPPING", "3-APPLE", ""};
// Template identifiers the app never offers, whatever the store says.
constexpr std::array<std::string_view, 5> kRetiredTemplateIDs = {
    "FABEBB2D-FD4D-48DA-B1A5-CFB2C0711DA2", "76C2367C-2C34-492F-B516-463F248124EB",
    "81BAC812-917C-4DCC-AF02-26304064F76E", "CABB9EC1-F44D-4EBA-9B4F-125CCC8855B1",
    "29CC5472-41D8-4FD6-9EAE-1501E9BE4216"};
// A template set of this name is never shown.
constexpr std::string_view kRetiredPreviewSet = "DIY Card";
// Fields of the note, contact and web-site sections: the app finds them by
// these tags without looking at the template, so tag and name go together.
const std::map<int64_t, std::string_view> kSectionFieldNames = {
    {91, "addNote"},          {92, "addContactName"},  {93, "addContactPhone"},
    {94, "addContactMobile"}, {95, "addContactEmail"}, {96, "addWebsiteName"},
    {97, "addWebsiteUrl"},    {98, "addWebsiteLogin"}, {99, "addWebsitePassword"}};
// Every availability bit: iOS, MAC, Android, Windows, Web.
constexpr int64_t kAllDeviceBits = 1 | 2 | 4 | 8 | 16;

// Compares byte for byte, so "url" does not match "URL". An unlisted value is for the caller to
// report, usually together with listed().
template <size_t N>
bool oneOf(const std::array<std::string_view, N>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Builds the list of allowed values for error messages, for example "String", "URL", "Password".
// The quotes are added to each item, so even an empty item leaves text in the result and the next
// one still gets its comma.
template <size_t N>
std::string listed(const std::array<std::string_view, N>& list) {
    std::string out;
    for (auto item : list) {
        if (!out.empty()) out += ", ";
        out += "\"" + std::string(item) + "\"";
    }
    return out;
}

// Accepts 36 characters with hyphens at positions 8, 13, 18 and 23, which gives groups of 8, 4, 4,
// 4 and 12, and with 0-9 or A-F elsewhere. Lower-case letters fail. The version and variant digits
// are not examined.
bool isUpperUUID(const std::string& text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        // The cast matters: isdigit is undefined for a negative char, which a byte above 127 can
        // be where char is signed.
        if (hyphen ? c != '-' : !(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

// The first problem found while reading the seed; later ones are not looked at.
struct Problem {
    // Has a meaning only while message is not empty, because any() tests the message alone.
    long code = 0;
    std::string message;

    // Returns false whether or not it stored anything, so a check can end with "return
    // problem.set(...)". If a required NAME is missing and an unknown key follows, the missing
    // NAME stays as the report. The message must not be empty, or the problem would go unnoticed.
    bool set(long c, std::string m) {
        if (message.empty()) {
            code = c;
            message = std::move(m);
        }
        return false;
    }
    bool any() const { return !message.empty(); }
};

// One JSON object of a seed file: typed access by key, with every key the
// reader did not ask for reported as unknown at the end.
class ObjectReader {
public:
    // Keeps references to the problem and the JSON value, so both must outlive the reader. A value
    // that is not an object is reported here; after that the getters find nothing and finish()
    // returns false.
    ObjectReader(Problem& problem, const json& value, std::string where)
        : problem_(problem), value_(value), where_(std::move(where)) {
        if (!value_.is_object()) problem_.set(ConfigurationSeed::kErrorInvalidContent, where_ + ": expected an object");
    }

    bool valid() const { return value_.is_object(); }
    const std::string& where() const { return where_; }
    // Adds the name to the position once it is known, so "templates[3]" becomes "templates[3]
    // ("Bank")" in later messages. Callers do this after finish(), when the name is known to have
    // been read properly.
    void describe(const std::string& name) { where_ += " (" + inQuotes(name) + ")"; }

    // Returns nothing both for an absent optional key and after recording a problem. Callers
    // therefore fill in a default with value_or and rely on finish() to reject the object before
    // that default is used.
    std::optional<std::string> text(const char* key, bool required, bool allowEmpty = false) {
        const json* v = find(key, required);
        if (!v) return std::nullopt;
        if (!v->is_string()) return invalid(key, "must be a text");
        auto s = v->get<std::string>();
        if (s.empty() && !allowEmpty) return invalid(key, "must not be empty");
        return s;
    }
    // Whole numbers are accepted as well and converted to double, so 2 and 2.5 are both valid
    // orders.
    std::optional<double> number(const char* key, bool required) {
        const json* v = find(key, required);
        if (!v) return std::nullopt;
        if (!v->is_number()) return invalid(key, "must be a number");
        return v->get<double>();
    }
    // Judges how the number is written: 3 is accepted, while 3.0 is a floating-point value to the
    // JSON library and is refused.
    std::optional<int64_t> integer(const char* key, bool required) {
        const json* v = find(key, required);
        if (!v) return std::nullopt;
        if (!v->is_number_integer()) return invalid(key, "must be a whole number");
        return v->get<int64_t>();
    }
    std::optional<bool> boolean(const char* key) {
        const json* v = find(key, false);
        if (!v) return std::nullopt;
        if (!v->is_boolean()) return invalid(key, "must be true or false");
        return v->get<bool>();
    }
    // The pointer leads into the JSON value given to the constructor and is valid as long as that
    // value lives. The kinds of the elements are left for the caller to check.
    const json* array(const char* key, bool required) {
        const json* v = find(key, required);
        if (v && !v->is_array()) {
            invalid(key, "must be a list");
            return nullptr;
        }
        return v;
    }
    const json* object(const char* key, bool required) {
        const json* v = find(key, required);
        if (v && !v->is_object()) {
            invalid(key, "must be an object");
            return nullptr;
        }
        return v;
    }

    // Reports the first key nobody asked for: a misspelt attribute must not
    // vanish silently.
    bool finish() {
        // Call this after the last getter, since a key not yet asked for counts as unknown. Its
        // result covers the shared problem too, so true means that nothing has failed so far, in
        // this object or before it.
        if (!valid()) return false;
        // The JSON library keeps the keys of an object sorted, so of two unknown keys the
        // alphabetically first is reported, not the first in the file.
        for (auto it = value_.begin(); it != value_.end(); ++it)
            if (!used_.count(it.key()))
                return problem_.set(ConfigurationSeed::kErrorInvalidContent,
                                    where_ + ": unknown key " + inQuotes(it.key()));
        return !problem_.any();
    }

    // Returns nullopt so that a getter of any optional type can record the problem and leave in
    // one statement.
    std::nullopt_t invalid(const char* key, const std::string& what) {
        problem_.set(ConfigurationSeed::kErrorInvalidContent, where_ + ": " + inQuotes(key) + " " + what);
        return std::nullopt;
    }

private:
    // A key set to null is treated like an absent one: an optional key is skipped, a required one
    // is reported as missing.
    const json* find(const char* key, bool required) {
        // The key is noted before the lookup, whatever its outcome, because finish() must
        // recognise each key the reader asks for.
        used_.insert(key);
        if (!valid()) return nullptr;
        auto it = value_.find(key);
        if (it == value_.end() || it->is_null()) {
            if (required)
                problem_.set(ConfigurationSeed::kErrorInvalidContent, where_ + ": " + inQuotes(key) + " is missing");
            return nullptr;
        }
        return &*it;
    }

    Problem& problem_;
    const json& value_;
    std::string where_;
    std::set<std::string> used_;
};

// Parses a seed file. A key given twice in one object is an error: the JSON
// reader would otherwise keep the last one without a word.
std::optional<json> parseFile(const fs::path& path, const std::string& label, Problem& problem) {
    platform::Error readError;
    auto bytes = platform::NSFileManager::contentsAtPath(path, &readError);
    if (!bytes) {
        problem.set(ConfigurationSeed::kErrorUnreadableFile,
                    label + ": cannot be read (" + readError.localizedDescription() + ")");
        return std::nullopt;
    }
    // One set of keys for each object that is open at this point of the parse, the innermost last.
    // The same key in a parent and its child is therefore allowed: {"a":1,"b":{"a":2}} passes,
    // while {"a":1,"a":2} records "a" as the duplicate.
    std::vector<std::set<std::string>> keys;
    std::string duplicate;
    auto callback = [&](int, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start:
                keys.emplace_back();
                break;
            case json::parse_event_t::object_end:
                if (!keys.empty()) keys.pop_back();
                break;
            case json::parse_event_t::key:
                // The first duplicate is kept and parsing goes on; it is reported after the parse.
                // A file that also has a syntax error further on is thus reported as malformed
                // instead.
                if (!keys.empty() && !keys.back().insert(parsed.get<std::string>()).second && duplicate.empty())
                    duplicate = parsed.get<std::string>();
                break;
            default:
                break;
        }
        // False would make the parser drop the element from the result.
        return true;
    };
    try {
        json parsed = json::parse(bytes->begin(), bytes->end(), callback);
        if (!duplicate.empty()) {
            problem.set(ConfigurationSeed::kErrorInvalidContent,
                        label + ": the key " + inQuotes(duplicate) + " is given twice in one object");
            return std::nullopt;
        }
        return parsed;
    } catch (const json::exception& e) {
        problem.set(ConfigurationSeed::kErrorMalformedJSON, label + ": malformed JSON: " + e.what());
        return std::nullopt;
    }
}

// The list under `key` of a file whose whole content is {key: [...]}.
const json* topLevelList(const json& document, const char* key, const std::string& label, Problem& problem) {
    ObjectReader root(problem, document, label);
    const json* list = root.array(key, true);
    if (!root.finish()) return nullptr;
    return list;
}

// Reads a whole seed folder once. The names seen are gathered in the members as the files are read
// and serve both to find duplicates and to resolve references. They are not cleared, so a second
// read() on the same reader would report the first repeated name as a duplicate.
class SeedReader {
public:
    SeedReader(const fs::path& folder, Problem& problem) : folder_(folder), problem_(problem) {}

    bool read(std::vector<ConfigurationSeed::TypeSection>& typeSections,
              std::vector<ConfigurationSeed::PreviewSet>& previewSets, std::vector<ConfigurationSeed::Pack>& packs,
              std::vector<ConfigurationSeed::Type>& types, std::vector<ConfigurationSeed::Template>& templates) {
        bool isDirectory = false;
        if (!platform::NSFileManager::fileExistsAtPath(folder_, &isDirectory) || !isDirectory)
            return problem_.set(ConfigurationSeed::kErrorUnreadableFile,
                                folder_.string() + ": the seed folder does not exist");
        // The order is required. Template sets, packs and types look up type sections; templates
        // look up template sets, packs and types. The && chain stops at the first reader that
        // fails, so a later one never works with incomplete name sets.
        return readTypeSections(typeSections) && readPreviewSets(previewSets) && readPacks(packs) && readTypes(types) &&
               readTemplates(templates);
    }

private:
    // The path as text, used as the start of each message about that file.
    std::string label(const fs::path& relative) const { return (folder_ / relative).string(); }

    bool readTypeSections(std::vector<ConfigurationSeed::TypeSection>& out) {
        const std::string file = label("type_sections.json");
        auto document = parseFile(folder_ / "type_sections.json", file, problem_);
        if (!document) return false;
        const json* list = topLevelList(*document, "typeSections", file, problem_);
        if (!list) return false;
        for (size_t i = 0; i < list->size(); ++i) {
            ObjectReader r(problem_, (*list)[i], file + ": typeSections[" + std::to_string(i) + "]");
            ConfigurationSeed::TypeSection section;
            // The empty text and the 0 are placeholders: a missing or wrong value has already set
            // the problem, so finish() below returns before they are used.
            section.name = r.text("NAME", true).value_or("");
            section.order = r.number("ORDER", true).value_or(0);
            if (!r.finish()) return false;
            // Done after finish(), so that the placeholder of a failed read never enters the set
            // of names.
            if (!sectionNames_.insert(section.name).second)
                return duplicateName(r.where(), "type section", section.name);
            out.push_back(std::move(section));
        }
        return true;
    }

    bool readPreviewSets(std::vector<ConfigurationSeed::PreviewSet>& out) {
        const std::string file = label("preview_sets.json");
        auto document = parseFile(folder_ / "preview_sets.json", file, problem_);
        if (!document) return false;
        const json* list = topLevelList(*document, "previewSets", file, problem_);
        if (!list) return false;
        for (size_t i = 0; i < list->size(); ++i) {
            ObjectReader r(problem_, (*list)[i], file + ": previewSets[" + std::to_string(i) + "]");
            ConfigurationSeed::PreviewSet set;
            set.name = r.text("NAME", true).value_or("");
            set.actionTag = r.text("ACTION_TAG", false);
            set.icon = r.text("ICON", false);
            set.order = r.number("ORDER", true).value_or(0);
            set.section = r.text("SECTION", true).value_or("");
            if (!r.finish()) return false;
            // Compared with the exact spelling, case included.
            if (set.name == kRetiredPreviewSet)
                return problem_.set(ConfigurationSeed::kErrorInvalidContent,
                                    r.where() + ": the set name " + inQuotes(set.name) + " is retired and never shown");
            if (!previewSetNames_.insert(set.name).second) return duplicateName(r.where(), "template set", set.name);
            // Works because readTypeSections has already filled sectionNames_.
            if (!sectionNames_.count(set.section))
                return missing(r.where(), "\"SECTION\"", "type section", set.section, "type_sections.json");
            out.push_back(std::move(set));
        }
        return true;
    }

    bool readPacks(std::vector<ConfigurationSeed::Pack>& out) {
        const std::string file = label("packs.json");
        auto document = parseFile(folder_ / "packs.json", file, problem_);
        if (!document) return false;
        const json* list = topLevelList(*document, "packs", file, problem_);
        if (!list) return false;
        for (size_t i = 0; i < list->size(); ++i) {
            ObjectReader r(problem_, (*list)[i], file + ": packs[" + std::to_string(i) + "]");
            ConfigurationSeed::Pack pack;
            pack.categoryId = r.text("categoryId", true).value_or("");
            pack.name = r.text("NAME", true).value_or("");
            pack.desc = r.text("DESC", false);
            pack.order = r.number("ORDER", true).value_or(0);
            // Asked for before finish() so that the key counts as known. The entries are checked
            // further down, where messages can rely on a valid pack.
            const json* sections = r.array("typeSections", false);
            if (!r.finish()) return false;
            // The identity of a pack is its categoryId. Two packs may share a NAME, and the
            // CAT_NAME of a template is looked up among these identifiers.
            if (!packIDs_.insert(pack.categoryId).second) return duplicateName(r.where(), "pack", pack.categoryId);
            // Null when the key is absent, which leaves the pack without type sections. The order
            // of the list is kept, and a name listed twice is stored twice.
            if (sections) {
                for (const auto& entry : *sections) {
                    if (!entry.is_string())
                        return problem_.set(ConfigurationSeed::kErrorInvalidContent,
                                            r.where() + ": \"typeSections\" must list texts");
                    auto name = entry.get<std::string>();
                    if (!sectionNames_.count(name))
                        return missing(r.where(), "\"typeSections\"", "type section", name, "type_sections.json");
                    pack.typeSections.push_back(name);
                }
            }
            out.push_back(std::move(pack));
        }
        return true;
    }

    bool readTypes(std::vector<ConfigurationSeed::Type>& out) {
        const fs::path typesFolder = folder_ / "types";
        platform::Error listError;
        auto names = platform::NSFileManager::contentsOfDirectoryAtPath(typesFolder, &listError);
        if (!names)
            return problem_.set(ConfigurationSeed::kErrorUnreadableFile,
                                typesFolder.string() + ": cannot be listed (" + listError.localizedDescription() + ")");
        // Sorted listing: the database comes out the same on every machine.
        for (const auto& name : *names) {
            // The comparison is case-sensitive: a file ending in ".JSON" is passed over without a
            // message, like other files that are not seeds.
            if (fs::path(name).extension() != ".json") continue;
            ConfigurationSeed::Type type;
            if (!readType(typesFolder / name, type)) return false;
            out.push_back(std::move(type));
        }
        if (out.empty())
            return problem_.set(ConfigurationSeed::kErrorInvalidContent,
                                typesFolder.string() + ": no type file (*.json)");
        // Filled only when the vector is complete, because push_back may move its elements and
        // leave the stored pointers dangling. For the same reason nothing may be added to the
        // vector before readTemplates has finished.
        for (const auto& type : out) types_[type.name] = &type;
        return true;
    }

    // Reads the file in three steps: the type's own keys, the default item, then the sections with
    // their fields. Each step finishes its ObjectReader before using the values, so the required
    // pointers are not null when they are followed.
    bool readType(const fs::path& path, ConfigurationSeed::Type& type) {
        const std::string file = path.string();
        auto document = parseFile(path, file, problem_);
        if (!document) return false;
        ObjectReader r(problem_, *document, file);
        type.file = path;
        type.name = r.text("NAME", true).value_or("");
        type.description = r.text("DESCRIPTION", false);
        type.groupName = r.text("GROUP_NAME", false);
        type.xibName = r.text("XIB_NAME", true).value_or("");
        type.typeSection = r.text("TYPE_SECTION", true).value_or("");
        const json* defaultItem = r.object("defaultItem", true);
        const json* sections = r.array("sections", true);
        if (!r.finish()) return false;
        r.describe(type.name);
        // Type names must be unique across the files of the folder, since templates refer to a
        // type by name and not by file name.
        if (!typeNames_.insert(type.name).second) return duplicateName(r.where(), "type", type.name);
        if (!sectionNames_.count(type.typeSection))
            return missing(r.where(), "\"TYPE_SECTION\"", "type section", type.typeSection, "type_sections.json");

        ObjectReader item(problem_, *defaultItem, r.where() + ": defaultItem");
        type.defaultItemID = item.text("ITEM_ID", true).value_or("");
        type.defaultItemTitle = item.text("title", true).value_or("");
        if (!item.finish()) return false;
        // Both checks record the value in sets shared with the templates, so a default item and a
        // template cannot have the same ITEM_ID or title either.
        if (!checkItemID(item.where(), type.defaultItemID) || !checkTitle(item.where(), type.defaultItemTitle))
            return false;

        // Declared outside the section loop, so names and orders of fields are unique within the
        // type and not just within a section. A field with ORDER 5 in the first section bars ORDER
        // 5 from the second.
        std::set<std::string> sectionNames, fieldNames;
        std::set<int64_t> sectionOrders, fieldOrders;
        for (size_t i = 0; i < sections->size(); ++i) {
            ObjectReader s(problem_, (*sections)[i], r.where() + ": sections[" + std::to_string(i) + "]");
            ConfigurationSeed::Section section;
            section.name = s.text("SECTION_NAME", true).value_or("");
            section.order = s.integer("ORDER", true).value_or(0);
            const json* fields = s.array("fields", true);
            if (!s.finish()) return false;
            s.describe(section.name);
            if (!sectionNames.insert(section.name).second) return duplicateName(s.where(), "section", section.name);
            if (!sectionOrders.insert(section.order).second)
                return problem_.set(
                    ConfigurationSeed::kErrorInvalidContent,
                    s.where() + ": another section of the type has the ORDER " + std::to_string(section.order));
            for (size_t j = 0; j < fields->size(); ++j) {
                ConfigurationSeed::Field field;
                if (!readField((*fields)[j], s.where() + ": fields[" + std::to_string(j) + "]", field)) return false;
                if (!fieldNames.insert(field.name).second)
                    return duplicateName(s.where(), "field of the type", field.name);
                if (!fieldOrders.insert(field.order).second)
                    return problem_.set(ConfigurationSeed::kErrorInvalidContent,
                                        s.where() + ": field " + inQuotes(field.name) + ": another field of the type " +
                                            "has the ORDER " + std::to_string(field.order));
                section.fields.push_back(std::move(field));
            }
            type.sections.push_back(std::move(section));
        }
        // A section with an empty field list is accepted as long as another section has a field. A
        // type with no sections ends up here too.
        if (fieldNames.empty())
            return problem_.set(ConfigurationSeed::kErrorInvalidContent, r.where() + ": the type has no field");
        return true;
    }

    // Checks what can be judged from the field alone: its kinds, name prefix and tag. Comparison
    // with the other fields of the type is left to readType.
    bool readField(const json& value, const std::string& where, ConfigurationSeed::Field& field) {
        ObjectReader r(problem_, value, where);
        field.name = r.text("FIELD_NAME", true).value_or("");
        field.type = r.text("FIELD_TYPE", true).value_or("");
        field.order = r.integer("ORDER", true).value_or(0);
        field.keyboardType = r.text("KEYBOARD_TYPE", false);
        // MASKING and PossibleVals are taken as they are, with no check beyond being texts that
        // are not empty.
        field.masking = r.text("MASKING", false);
        field.possibleVals = r.text("PossibleVals", false);
        field.mainInfoIsAvailable = r.boolean("mainInfoIsAvailable");
        field.mainInfoOrder = r.integer("mainInfoOrder", false);
        field.mainInfoLabelType = r.boolean("mainInfoLabelType");
        field.mainInfoActionCopy = r.boolean("mainInfoActionCopy");
        field.mainInfoActionShow = r.boolean("mainInfoActionShow");
        field.mainInfoActionOpenURL = r.boolean("mainInfoActionOpenURL");
        if (!r.finish()) return false;
        r.describe(field.name);
        const auto fail = [&](const std::string& what) {
            return problem_.set(ConfigurationSeed::kErrorInvalidContent, r.where() + ": " + what);
        };
        if (!oneOf(kFieldTypes, field.type))
            return fail("\"FIELD_TYPE\" " + inQuotes(field.type) + " is not one of " + listed(kFieldTypes));
        if (field.keyboardType && !oneOf(kKeyboardTypes, *field.keyboardType))
            return fail("\"KEYBOARD_TYPE\" " + inQuotes(*field.keyboardType) + " is not one of " +
                        listed(kKeyboardTypes));
        // Refused so that a field defined by a type cannot be mistaken for one added to a single
        // item.
        if (field.name.starts_with("custom_") || field.name.starts_with("webform_"))
            return fail("the prefixes \"custom_\" and \"webform_\" belong to fields added to one item");
        // The order decides first. A tag from 91 to 99 requires its fixed name, so 94 must be
        // "addContactMobile". Other tags must lie between 1 and 89, which refuses 0, 90 and 100.
        auto fixed = kSectionFieldNames.find(field.order);
        if (fixed != kSectionFieldNames.end()) {
            if (field.name != fixed->second)
                return fail("the field with ORDER " + std::to_string(field.order) + " must be named " +
                            inQuotes(std::string(fixed->second)));
        } else if (field.order < 1 || field.order > 89) {
            return fail("\"ORDER\" " + std::to_string(field.order) +
                        ": card fields take 1 to 89, the note, contact and web-site fields 91 to 99");
        }
        // The same rule from the other side: a fixed name may not carry an ordinary tag. "addNote"
        // with ORDER 12 passes the range check above but is refused here, because it must have 91.
        for (const auto& [order, name] : kSectionFieldNames)
            if (field.name == name && field.order != order)
                return fail("the field " + inQuotes(field.name) + " must have the ORDER " + std::to_string(order));
        return true;
    }

    // Reads the templates last and resolves their type, template set and pack against what the
    // earlier readers gathered. Any name that does not resolve ends the load.
    bool readTemplates(std::vector<ConfigurationSeed::Template>& out) {
        const std::string file = label("templates.json");
        auto document = parseFile(folder_ / "templates.json", file, problem_);
        if (!document) return false;
        const json* list = topLevelList(*document, "templates", file, problem_);
        if (!list) return false;
        for (size_t i = 0; i < list->size(); ++i) {
            ObjectReader r(problem_, (*list)[i], file + ": templates[" + std::to_string(i) + "]");
            ConfigurationSeed::Template t;
            t.itemID = r.text("ITEM_ID", true).value_or("");
            t.title = r.text("title", true).value_or("");
            t.type = r.text("TYPE", true).value_or("");
            t.previewSet = r.text("PREVIEW_SET", false);
            // Held apart until the type has been found, since the type supplies the layout when
            // the template gives none.
            auto xibName = r.text("XIB_NAME", false);
            // The key must be present here and for SEARCH_CRITERIA, but an empty text is let
            // through so that the lists of allowed values below decide on it.
            t.previewSection = r.text("PREVIEW_SECTION", true, true).value_or("");
            t.searchCriteria = r.text("SEARCH_CRITERIA", true, true).value_or("");
            t.order = r.number("ORDER", true).value_or(0);
            t.deviceAvailability = r.integer("deviceAvailability", true).value_or(0);
            t.pack = r.text("CAT_NAME", true).value_or("");
            t.description = r.text("DESCRIPTION", false);
            t.defaultIcon = r.text("defaultIcon", false);
            t.backgroundImage = r.text("BackgroundImage", false);
            const json* values = r.object("values", false);
            if (!r.finish()) return false;
            r.describe(t.title);
            const auto fail = [&](const std::string& what) {
                return problem_.set(ConfigurationSeed::kErrorInvalidContent, r.where() + ": " + what);
            };
            if (!checkItemID(r.where(), t.itemID) || !checkTitle(r.where(), t.title)) return false;
            auto type = types_.find(t.type);
            // The type's definition is needed below for its layout name and its fields, so this
            // lookup comes before both uses.
            if (type == types_.end()) return missing(r.where(), "\"TYPE\"", "type", t.type, "types/");
            if (t.previewSet && !previewSetNames_.count(*t.previewSet))
                return missing(r.where(), "\"PREVIEW_SET\"", "template set", *t.previewSet, "preview_sets.json");
            if (!packIDs_.count(t.pack)) return missing(r.where(), "\"CAT_NAME\"", "pack", t.pack, "packs.json");
            if (!oneOf(kPreviewSections, t.previewSection))
                return fail("\"PREVIEW_SECTION\" " + inQuotes(t.previewSection) + " is not one of " +
                            listed(kPreviewSections));
            if (!oneOf(kSearchCriteria, t.searchCriteria))
                return fail("\"SEARCH_CRITERIA\" " + inQuotes(t.searchCriteria) + " is not one of " +
                            listed(kSearchCriteria));
            // The mask leaves the bits outside 1 to 16. 21 is 16 + 4 + 1 and passes; 32 leaves a
            // bit over and is refused. 0 passes as a combination of no bits.
            if (t.deviceAvailability < 0 || (t.deviceAvailability & ~kAllDeviceBits) != 0)
                return fail("\"deviceAvailability\" must combine the bits 1, 2, 4, 8 and 16");
            // A null XIB_NAME falls back as well, because the reader treats null as absent. The
            // type's own name is never empty, being a required text.
            t.xibName = xibName.value_or(type->second->xibName);
            if (values) {
                // The JSON library iterates by sorted key, so the values are stored in
                // alphabetical order of field name and not as written in the file.
                for (auto it = values->begin(); it != values->end(); ++it) {
                    if (!hasField(*type->second, it.key()))
                        return fail("\"values\" names the field " + inQuotes(it.key()) + ", which the type " +
                                    inQuotes(t.type) + " (" + type->second->file.string() + ") does not define");
                    // A null is an error here, unlike for optional keys read through ObjectReader.
                    // A field without a prefilled value is simply left out of "values".
                    if (!it->is_string() || it->get<std::string>().empty())
                        return fail("\"values\" of " + inQuotes(it.key()) + " must be a text that is not empty");
                    t.values.push_back({it.key(), it->get<std::string>()});
                }
            }
            out.push_back(std::move(t));
        }
        return true;
    }

    // Searches the sections one after another; which one holds the field does not matter, since
    // field names are unique within a type.
    static bool hasField(const ConfigurationSeed::Type& type, const std::string& name) {
        for (const auto& section : type.sections)
            for (const auto& field : section.fields)
                if (field.name == name) return true;
        return false;
    }

    // Also records the identifier, so it must be called once per item: a second call with the same
    // one reports a duplicate.
    bool checkItemID(const std::string& where, const std::string& itemID) {
        if (!isUpperUUID(itemID))
            return problem_.set(ConfigurationSeed::kErrorInvalidContent,
                                where + ": \"ITEM_ID\" " + inQuotes(itemID) + " is not an upper-case UUID");
        // An exact comparison is enough, because the check above has already forced upper case.
        if (oneOf(kRetiredTemplateIDs, itemID))
            return problem_.set(ConfigurationSeed::kErrorInvalidContent,
                                where + ": \"ITEM_ID\" " + inQuotes(itemID) + " is retired and never offered");
        if (!itemIDs_.insert(itemID).second) return duplicateName(where, "ITEM_ID", itemID);
        return true;
    }

    // Older items name their template by title, and the app resolves such a
    // name only when exactly one configuration item has it.
    bool checkTitle(const std::string& where, const std::string& title) {
        // Titles that differ in case or spacing count as different.
        if (!titles_.insert(title).second) return duplicateName(where, "title", title);
        return true;
    }

    // Returns false like Problem::set, so that callers can return its result directly.
    bool duplicateName(const std::string& where, const std::string& what, const std::string& name) {
        return problem_.set(ConfigurationSeed::kErrorInvalidContent,
                            where + ": the " + what + " " + inQuotes(name) + " is defined twice");
    }

    // Uses its own error code, which lets a caller tell an unresolved name from a bad value. The
    // file argument tells the reader of the message where the definition was expected; for types
    // it is the folder "types/".
    bool missing(const std::string& where, const std::string& key, const std::string& what, const std::string& name,
                 const std::string& file) {
        return problem_.set(ConfigurationSeed::kErrorMissingReference,
                            where + ": " + key + " names the " + what + " " + inQuotes(name) + ", which " +
                                (folder_ / file).string() + " does not define");
    }

    fs::path folder_;
    Problem& problem_;
    std::set<std::string> sectionNames_, previewSetNames_, packIDs_, typeNames_, itemIDs_, titles_;
    // Points into the vector that the caller passed to read(), so the entries are valid only while
    // that vector is neither changed nor destroyed.
    std::map<std::string, const ConfigurationSeed::Type*> types_;
};

}  // namespace

std::optional<ConfigurationSeed> ConfigurationSeed::load(const std::filesystem::path& seedFolder,
                                                         platform::Error* error) {
    ConfigurationSeed seed;
    Problem problem;
    SeedReader reader(seedFolder, problem);
    // The test of any() also refuses a seed for which a problem was recorded although read()
    // returned true. The partly filled seed is dropped, so callers get a complete one or none.
    if (!reader.read(seed.typeSections_, seed.previewSets_, seed.packs_, seed.types_, seed.templates_) ||
        problem.any()) {
        platform::fail(error, platform::Error::withDescription(kErrorDomain, problem.code, problem.message));
        return std::nullopt;
    }
    return seed;
}

bool ConfigurationSeed::buildDatabase(const std::filesystem::path& seedFolder,
                                      const std::filesystem::path& databasePath, platform::Error* error) {
    // A seed that fails its checks ends here with the error from load(), before writeDatabase is
    // called for the target path.
    auto seed = load(seedFolder, error);
    return seed && seed->writeDatabase(databasePath, error);
}

}  // namespace kestrin
