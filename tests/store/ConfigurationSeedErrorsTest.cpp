/*
 * Feeds damaged copies of the shipped seed folder to the loader and checks that each is refused
 * with a precise error. A table pairs a small damage function with the error code and the message
 * texts it must cause, and one parameterised test runs once per entry. That test copies the seed,
 * damages the copy, loads it, and then tries to build a database from it, which must leave no
 * file. Damage is done either on the raw text or on the parsed JSON, depending on whether the
 * fault would survive parsing. A separate test covers a seed folder that does not exist.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/foundation/NSBundle.h"
#include "store/ConfigurationSeed.h"
#include "tests/support/TestDevice.h"

namespace kestrin::test {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, which json::parse
// then rejects with an exception in editJSON.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the whole content. The temporary stream is closed at the end of the statement, so a
// read straight afterwards sees the full text.
void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Replaces the first occurrence; the test fails when the text is not there, so
// a change of the shipped seed cannot turn a case into a silent pass.
void replaceFirst(const fs::path& path, const std::string& from, const std::string& to) {
    auto text = readText(path);
    auto at = text.find(from);
    // An ASSERT leaves only this helper, not the calling test, so the test body asks
    // HasFatalFailure() after the damage function has run.
    ASSERT_NE(at, std::string::npos) << from << " not in " << path;
    text.replace(at, from.size(), to);
    writeText(path, text);
}

// The result is always well-formed JSON with one value per key. Syntax errors and repeated keys
// therefore cannot be made this way and go through replaceFirst or writeText.
void editJSON(const fs::path& path, const std::function<void(json&)>& edit) {
    auto document = json::parse(readText(path));
    edit(document);
    writeText(path, document.dump(2));
}

// Returns a reference into the given document, so assigning to the result edits that document.
// There is no reference to return for an unknown title, so it throws, and gtest reports the
// exception as a failure of that case.
json& templateTitled(json& templates, const std::string& title) {
    for (auto& t : templates["templates"])
        if (t["title"] == title) return t;
    throw std::runtime_error("no template " + title);
}

// One row of the table. The name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct BadSeed {
    std::string name;
    std::function<void(const fs::path& seed)> damage;
    long code;
    std::vector<std::string> mentions;  // texts the message must hold
};

// gtest finds this by argument lookup when it prints a parameter; without it the failure output
// would show the raw bytes of the struct.
void PrintTo(const BadSeed& bad, std::ostream* out) { *out << bad.name; }

// A copy of the shipped seed with one fault each. Every fault stops the
// load with an error that names the file and the problem.
const std::vector<BadSeed>& badSeeds() {
    using S = ConfigurationSeed;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<BadSeed> cases = {
        {"MalformedJSON",
         [](const fs::path& s) {
             // Drops the comma after the title, so the next key follows a value directly. The
             // message must also say on which line the parser stopped.
             replaceFirst(s / "templates.json", "\"title\": \"Web Login\",", "\"title\": \"Web Login\"");
         },
         S::kErrorMalformedJSON,
         {"templates.json", "malformed JSON", "line"}},
        {"TruncatedTypeFile",
         [](const fs::path& s) {
             // Keeps the first half of the bytes, for example 500 of 1001, so the object opened at
             // the start is never closed.
             auto text = readText(s / "types" / "Passport.json");
             writeText(s / "types" / "Passport.json", text.substr(0, text.size() / 2));
         },
         S::kErrorMalformedJSON,
         {"Passport.json", "malformed JSON"}},
        {"NotAnObject",
         [](const fs::path& s) { writeText(s / "packs.json", "[]"); },
         S::kErrorInvalidContent,
         {"packs.json", "expected an object"}},
        {"MissingFile",
         [](const fs::path& s) { fs::remove(s / "preview_sets.json"); },
         S::kErrorUnreadableFile,
         {"preview_sets.json", "cannot be read"}},
        {"NoTypeFile",
         [](const fs::path& s) {
             // Empties the folder but keeps the folder itself. That is why the expected code is
             // invalid content and not an unreadable file.
             for (auto& entry : fs::directory_iterator(s / "types")) fs::remove(entry.path());
         },
         S::kErrorInvalidContent,
         {"types", "no type file"}},
        {"TemplateOfAMissingType",
         [](const fs::path& s) {
             // Only the reference is changed; the title stays "Passport". The message has to show
             // both the template's title and the misspelt type.
             editJSON(s / "templates.json", [](json& d) { templateTitled(d, "Passport")["TYPE"] = "Pasport"; });
         },
         S::kErrorMissingReference,
         {"templates.json", "\"Passport\"", "\"TYPE\"", "\"Pasport\"", "types"}},
        {"ValueOfAFieldTheTypeLacks",
         [](const fs::path& s) {
             editJSON(s / "templates.json",
                      [](json& d) { templateTitled(d, "E-mail Account")["values"]["Incomming Port"] = "993"; });
         },
         S::kErrorInvalidContent,
         {"templates.json", "\"Incomming Port\"", "EmailAccount.json", "does not define"}},
        {"TemplateInAMissingSet",
         [](const fs::path& s) {
             editJSON(s / "templates.json", [](json& d) { templateTitled(d, "Note")["PREVIEW_SET"] = "Memos"; });
         },
         S::kErrorMissingReference,
         {"\"PREVIEW_SET\"", "\"Memos\"", "preview_sets.json"}},
        {"TemplateInAMissingPack",
         [](const fs::path& s) {
             editJSON(s / "templates.json", [](json& d) { templateTitled(d, "Note")["CAT_NAME"] = "Atlantis"; });
         },
         S::kErrorMissingReference,
         {"\"CAT_NAME\"", "\"Atlantis\"", "packs.json"}},
        {"SetInAMissingGroup",
         [](const fs::path& s) {
             editJSON(s / "preview_sets.json", [](json& d) { d["previewSets"][0]["SECTION"] = "Purse"; });
         },
         S::kErrorMissingReference,
         {"preview_sets.json", "\"Purse\"", "type_sections.json"}},
        {"TypeInAMissingGroup",
         [](const fs::path& s) { editJSON(s / "types" / "Note.json", [](json& d) { d["TYPE_SECTION"] = "Misc"; }); },
         S::kErrorMissingReference,
         {"Note.json", "\"Misc\""}},
        {"UnknownKey",
         [](const fs::path& s) {
             editJSON(s / "types" / "WebLogin.json", [](json& d) { d["sections"][0]["fields"][0]["MASK"] = "99"; });
         },
         S::kErrorInvalidContent,
         {"WebLogin.json", "unknown key \"MASK\""}},
        {"KeyGivenTwice",
         [](const fs::path& s) {
             // Has to be done on the text: a parsed object keeps one value per key, so the
             // repetition would be lost before it reached the loader.
             replaceFirst(s / "templates.json", "\"title\": \"Web Login\",",
                          "\"title\": \"Web Login\", \"title\": \"Web Logins\",");
         },
         S::kErrorInvalidContent,
         {"templates.json", "\"title\" is given twice"}},
        {"UnknownFieldType",
         [](const fs::path& s) {
             // Differs from the valid "UserName" only in the case of one letter, so this also
             // shows that type names are compared exactly.
             editJSON(s / "types" / "WebLogin.json",
                      [](json& d) { d["sections"][0]["fields"][0]["FIELD_TYPE"] = "Username"; });
         },
         S::kErrorInvalidContent,
         {"WebLogin.json", "\"FIELD_TYPE\" \"Username\" is not one of"}},
        {"UnknownKeyboard",
         [](const fs::path& s) {
             // "Phone Number" is a field type, but no keyboard has a similar name; the two lists
             // are separate.
             editJSON(s / "types" / "WebLogin.json",
                      [](json& d) { d["sections"][0]["fields"][0]["KEYBOARD_TYPE"] = "Phone"; });
         },
         S::kErrorInvalidContent,
         {"\"KEYBOARD_TYPE\" \"Phone\""}},
        {"OrderIsNotAWholeNumber",
         [](const fs::path& s) {
             // 1.5 is a valid JSON number, so the parser accepts it and the loader's own check has
             // to refuse it.
             editJSON(s / "types" / "WebLogin.json", [](json& d) { d["sections"][0]["fields"][0]["ORDER"] = 1.5; });
         },
         S::kErrorInvalidContent,
         {"\"ORDER\" must be a whole number"}},
        {"NoteFieldUnderAnotherName",
         [](const fs::path& s) {
             // Order 91 is tied to the field name "addNote", so a field with another name may not
             // take it.
             editJSON(s / "types" / "Note.json", [](json& d) { d["sections"][0]["fields"][0]["ORDER"] = 91; });
         },
         S::kErrorInvalidContent,
         {"ORDER 91 must be named \"addNote\""}},
        {"TagOutsideTheCard",
         [](const fs::path& s) {
             // One below the fixed tag 91. It is refused too, so it counts neither as a tag of the
             // card nor as one of the fixed section tags.
             editJSON(s / "types" / "Note.json", [](json& d) { d["sections"][0]["fields"][0]["ORDER"] = 90; });
         },
         S::kErrorInvalidContent,
         {"\"ORDER\" 90"}},
        {"TwoFieldsWithOneTag",
         [](const fs::path& s) {
             // Gives the second field the tag that the message must report as clashing, ORDER 1.
             editJSON(s / "types" / "WebLogin.json", [](json& d) { d["sections"][0]["fields"][1]["ORDER"] = 1; });
         },
         S::kErrorInvalidContent,
         {"WebLogin.json", "ORDER 1"}},
        {"ReservedFieldPrefix",
         [](const fs::path& s) {
             editJSON(s / "types" / "Note.json",
                      [](json& d) { d["sections"][0]["fields"][0]["FIELD_NAME"] = "custom_Note"; });
         },
         S::kErrorInvalidContent,
         {"\"custom_\""}},
        {"DuplicateItemID",
         [](const fs::path& s) {
             // Takes the identifier of the type's default item, so the duplicate spans two files.
             // Templates and default items share one set of identifiers.
             auto type = json::parse(readText(s / "types" / "Note.json"));
             editJSON(s / "templates.json",
                      [&](json& d) { templateTitled(d, "Note")["ITEM_ID"] = type["defaultItem"]["ITEM_ID"]; });
         },
         S::kErrorInvalidContent,
         {"templates.json", "ITEM_ID", "defined twice"}},
        {"DuplicateTitle",
         [](const fs::path& s) {
             // "Identity Card" is already the title of another shipped template.
             editJSON(s / "templates.json", [](json& d) { templateTitled(d, "Passport")["title"] = "Identity Card"; });
         },
         S::kErrorInvalidContent,
         {"title \"Identity Card\" is defined twice"}},
        {"RetiredTemplateID",
         [](const fs::path& s) {
             // Well formed and in upper case, so the refusal can only come from the identifier
             // being on the retired list.
             editJSON(s / "templates.json",
                      [](json& d) { templateTitled(d, "Note")["ITEM_ID"] = "76C2367C-2C34-492F-B516-463F248124EB"; });
         },
         S::kErrorInvalidContent,
         {"retired"}},
        {"LowerCaseItemID",
         [](const fs::path& s) {
             editJSON(s / "templates.json",
                      [](json& d) { templateTitled(d, "Note")["ITEM_ID"] = "1e9f5a5c-0b9d-4a4a-9f44-6a4c1d2e3f40"; });
         },
         S::kErrorInvalidContent,
         {"not an upper-case UUID"}},
        {"RetiredSetName",
         [](const fs::path& s) {
             // Renaming the set also cuts off templates that name it by its old name. The error
             // must still be the retired name, not a missing reference.
             editJSON(s / "preview_sets.json", [](json& d) { d["previewSets"][0]["NAME"] = "DIY Card"; });
         },
         S::kErrorInvalidContent,
         {"\"DIY Card\" is retired"}},
        {"UnknownSearchRule",
         [](const fs::path& s) {
             editJSON(s / "templates.json",
                      [](json& d) { templateTitled(d, "Note")["SEARCH_CRITERIA"] = "SOMETIMES"; });
         },
         S::kErrorInvalidContent,
         {"\"SEARCH_CRITERIA\" \"SOMETIMES\""}},
        {"UnknownPickerSection",
         [](const fs::path& s) {
             editJSON(s / "templates.json", [](json& d) { templateTitled(d, "Note")["PREVIEW_SECTION"] = "4-OTHER"; });
         },
         S::kErrorInvalidContent,
         {"\"PREVIEW_SECTION\" \"4-OTHER\""}},
        {"UnknownDeviceBit",
         [](const fs::path& s) {
             // 32 is 1 << 5, a value with that single bit set and none of the lower ones.
             editJSON(s / "templates.json", [](json& d) { templateTitled(d, "Note")["deviceAvailability"] = 32; });
         },
         S::kErrorInvalidContent,
         {"\"deviceAvailability\""}},
        {"EmptyPrefilledValue",
         [](const fs::path& s) {
             // An empty string is an error and is not treated as if no value had been given.
             editJSON(s / "templates.json",
                      [](json& d) { templateTitled(d, "Wi-Fi Network")["values"]["Security"] = ""; });
         },
         S::kErrorInvalidContent,
         {"\"values\" of \"Security\""}},
        {"MissingTitle",
         [](const fs::path& s) {
             editJSON(s / "templates.json", [](json& d) { templateTitled(d, "Note").erase("title"); });
         },
         S::kErrorInvalidContent,
         {"templates.json", "\"title\" is missing"}},
    };
    return cases;
}

class ConfigurationSeedErrorsTest : public TestDevice, public ::testing::WithParamInterface<BadSeed> {};

TEST_P(ConfigurationSeedErrorsTest, ABadSeedIsAClearErrorAndBuildsNothing) {
    const auto& bad = GetParam();
    const auto seed = root() / "seed";
    // Each case starts from a fresh, complete copy, so the damage under test is the only fault and
    // the shipped files stay untouched.
    fs::copy(platform::NSBundle::mainBundle().resourcePath() / "seed", seed, fs::copy_options::recursive);
    bad.damage(seed);
    // Stops here if replaceFirst did not find its text; otherwise an undamaged seed would be
    // tested.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    platform::Error error;
    EXPECT_FALSE(ConfigurationSeed::load(seed, &error));
    EXPECT_EQ(error.domain, ConfigurationSeed::kErrorDomain);
    EXPECT_EQ(error.code, bad.code) << error.localizedDescription();
    for (const auto& text : bad.mentions)
        EXPECT_NE(error.localizedDescription().find(text), std::string::npos)
            << "\"" << text << "\" not in: " << error.localizedDescription();

    // The same seed must also stop the build. No error object is passed this time, and the check
    // is that no file appears at the target.
    const auto target = root() / "out" / "KestrinHD.sqlite";
    EXPECT_FALSE(ConfigurationSeed::buildDatabase(seed, target));
    EXPECT_FALSE(fs::exists(target));
}

// The last argument names each run after its entry, for example ".../MalformedJSON", where gtest
// would otherwise use the index.
INSTANTIATE_TEST_SUITE_P(Cases, ConfigurationSeedErrorsTest, ::testing::ValuesIn(badSeeds()),
                         [](const auto& info) { return info.param.name; });

class ConfigurationSeedFolderTest : public TestDevice {};

// With the whole folder missing, the message must still name the path that was asked for.
TEST_F(ConfigurationSeedFolderTest, AMissingFolderIsAnError) {
    platform::Error error;
    EXPECT_FALSE(ConfigurationSeed::load(root() / "nowhere", &error));
    EXPECT_EQ(error.code, ConfigurationSeed::kErrorUnreadableFile);
    EXPECT_NE(error.localizedDescription().find("nowhere"), std::string::npos);
}

}  // namespace
}  // namespace kestrin::test
