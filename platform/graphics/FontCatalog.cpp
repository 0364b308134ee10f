/*
 * Turns platform font names into installed fontconfig faces, and answers which fonts and families
 * exist. A fixed table ties platform families to installed ones; an index built from it maps
 * normalized spellings to table entries, and names the index lacks are looked up in fontconfig.
 * The weight and slant of a face are then read from the style words in a font name. The table and
 * the index are built once, on first use, and do not change afterwards, so pointers into them stay
 * valid. The cache of fontconfig answers does change, and a mutex guards it.
 */
#include "platform/graphics/FontCatalog.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

#include "platform/graphics/UIFont.h"

namespace platform {

namespace {

constexpr const char* kSans = "DejaVu Sans";
constexpr const char* kMono = "DejaVu Sans Mono";
constexpr const char* kSerif = "DejaVu Serif";
// The app's icon font and the installed font that carries its pictograms.
constexpr const char* kIconFontName = "Kestrin";
constexpr const char* kIconFontFamily = "FontAwesome";

// One row of the table: the platform's family name, the fontconfig family that draws it, and its
// PostScript font names. The first font stands for the bare family name, so the list must not be
// empty.
struct Family {
    std::string name;
    std::string installed;
    std::vector<std::string> fonts;
};

const std::vector<Family>& families() {
    static const std::vector<Family> list = {
        {".SF UI Text", kSans,
         {".SFUIText-Regular", ".SFUIText-Light", ".SFUIText-Medium", ".SFUIText-Semibold", ".SFUIText-Bold",
          ".SFUIText-Italic", ".SFUIText-BoldItalic"}},
        {"Arial", kSans, {"ArialMT", "Arial-BoldMT", "Arial-ItalicMT", "Arial-BoldItalicMT"}},
        {"Courier", kMono, {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"}},
        {"Courier New", kMono,
         {"CourierNewPSMT", "CourierNewPS-BoldMT", "CourierNewPS-ItalicMT", "CourierNewPS-BoldItalicMT"}},
        {"Georgia", kSerif, {"Georgia", "Georgia-Bold", "Georgia-Italic", "Georgia-BoldItalic"}},
        {"Helvetica", kSans,
         {"Helvetica", "Helvetica-Oblique", "Helvetica-Bold", "Helvetica-BoldOblique", "Helvetica-Light",
          "Helvetica-LightOblique"}},
        {"Helvetica Neue", kSans,
         {"HelveticaNeue", "HelveticaNeue-Italic", "HelveticaNeue-Bold", "HelveticaNeue-BoldItalic",
          "HelveticaNeue-Medium", "HelveticaNeue-MediumItalic", "HelveticaNeue-Light", "HelveticaNeue-LightItalic",
          "HelveticaNeue-Thin", "HelveticaNeue-ThinItalic", "HelveticaNeue-UltraLight",
          "HelveticaNeue-UltraLightItalic", "HelveticaNeue-CondensedBold", "HelveticaNeue-CondensedBlack"}},
        {"Kailasa", kSans, {"Kailasa", "Kailasa-Bold"}},
        {kIconFontName, kIconFontFamily, {kIconFontName}},
        {"Menlo", kMono, {"Menlo-Regular", "Menlo-Bold", "Menlo-Italic", "Menlo-BoldItalic"}},
        {"Noteworthy", kSans, {"Noteworthy-Light", "Noteworthy-Bold"}},
        {"Times New Roman", kSerif,
         {"TimesNewRomanPSMT", "TimesNewRomanPS-BoldMT", "TimesNewRomanPS-ItalicMT", "TimesNewRomanPS-BoldItalicMT"}},
    };
    return list;
}

// Names compare without case, spaces, hyphens and the "MT"/"PS" maker marks.
std::string normalized(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c == ' ' || c == '-' || c == '_') continue;
        out += char(std::tolower(static_cast<unsigned char>(c)));
    }
    // At most one mark is cut, and only from the end, so the longest is tried first:
    // "TimesNewRomanPSMT" becomes "timesnewroman", while "TimesNewRomanPS-BoldMT" keeps its inner
    // mark and becomes "timesnewromanpsbold". The size test keeps a name that is nothing but a
    // mark from becoming empty.
    for (const char* mark : {"psmt", "mt", "ps"}) {
        const std::string m = mark;
        if (out.size() > m.size() && out.compare(out.size() - m.size(), m.size(), m) == 0) {
            out.erase(out.size() - m.size());
            break;
        }
    }
    return out;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Points into the static table instead of copying the row; font is the table's own PostScript
// spelling, not the one that was asked for.
struct Entry {
    const Family* family;
    std::string font;
};

// Every spelling of every known font: PostScript names, full names, family names.
const std::map<std::string, Entry>& index() {
    static const std::map<std::string, Entry> map = [] {
        std::map<std::string, Entry> m;
        for (const auto& family : families()) {
            // emplace keeps the first entry for a key, so the family name claims its spelling
            // before the fonts do. "Noteworthy" therefore means Noteworthy-Light, the first font
            // of its row.
            m.emplace(normalized(family.name), Entry{&family, family.fonts.front()});
            for (const auto& font : family.fonts) {
                m.emplace(normalized(font), Entry{&family, font});
                const auto dash = font.find('-');
                if (dash != std::string::npos) {
                    // Adds the full name built from family and style: "Times New Roman" with
                    // "BoldMT" gives "timesnewromanbold", which the PostScript name
                    // "TimesNewRomanPS-BoldMT" alone would not match.
                    m.emplace(normalized(family.name + font.substr(dash + 1)), Entry{&family, font});
                }
            }
        }
        return m;
    }();
    return map;
}

const Entry* lookup(const std::string& name) {
    const auto& map = index();
    auto it = map.find(normalized(name));
    return it == map.end() ? nullptr : &it->second;
}

// Whether fontconfig has a font of exactly that family.
bool installed(const std::string& family) {
    static std::mutex mutex;
    static std::map<std::string, bool> known;
    // The lock is held through the fontconfig query as well, so two threads asking for the same
    // family do not both run it. Answers are kept for the life of the process, so a font installed
    // later under a family already asked for is not noticed.
    std::lock_guard lock(mutex);
    auto it = known.find(lower(family));
    if (it != known.end()) return it->second;
    bool found = false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    // Listing returns only fonts that have the family, whereas fontconfig's matching would
    // substitute the nearest font and make any name look installed.
    if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
        found = set->nfont > 0;
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    known.emplace(lower(family), found);
    return found;
}

// The PostScript names of the faces fontconfig has for exactly that family:
// the regular face first, then the others in alphabetical order.
std::vector<std::string> installedFontNames(const std::string& family) {
    if (family.empty()) return {};
    std::vector<std::string> names;
    std::string regular;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_POSTSCRIPT_NAME, FC_STYLE, nullptr);
    if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* name = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_POSTSCRIPT_NAME, 0, &name) != FcResultMatch || !name) continue;
            // The string belongs to the font set, so it is copied before the set is destroyed.
            const std::string text = reinterpret_cast<const char*>(name);
            FcChar8* style = nullptr;
            const std::string firstStyle =
                FcPatternGetString(set->fonts[i], FC_STYLE, 0, &style) == FcResultMatch && style
                    ? lower(reinterpret_cast<const char*>(style))
                    : std::string();
            const bool isRegular = normalized(text) == normalized(family) || firstStyle == "book" ||
                                   firstStyle == "regular" || firstStyle == "roman";
            // The first regular face found is held apart; a further one joins the other names.
            // Fontconfig can list the same PostScript name more than once, hence the search before
            // adding.
            if (isRegular && regular.empty()) {
                regular = text;
            } else if (std::find(names.begin(), names.end(), text) == names.end()) {
                names.push_back(text);
            }
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    std::sort(names.begin(), names.end());
    // The regular name may also have entered the list through another face with the same name, so
    // it is removed before being put in front.
    names.erase(std::remove(names.begin(), names.end(), regular), names.end());
    if (!regular.empty()) names.insert(names.begin(), regular);
    return names;
}

// Reads weight, slant and width from the part after the last hyphen; a name without a hyphen
// leaves the weight as it was. "HelveticaNeue-CondensedBold" gives weight 700 and condensed.
void applyStyleWords(const std::string& name, FontCatalog::Face& face) {
    const auto dash = name.rfind('-');
    const std::string style = lower(dash == std::string::npos ? std::string() : name.substr(dash + 1));
    const auto has = [&](const char* word) { return style.find(word) != std::string::npos; };
    // Longer words must be tested before the words they contain: "ultralight" also contains
    // "light", and "semibold" also contains "bold".
    if (has("ultralight")) face.weight = 200;
    else if (has("thin")) face.weight = 100;
    else if (has("light")) face.weight = 300;
    else if (has("semibold")) face.weight = 600;
    else if (has("medium")) face.weight = 500;
    else if (has("black")) face.weight = 900;
    else if (has("heavy")) face.weight = 800;
    else if (has("bold")) face.weight = 700;
    face.italic = has("italic") || has("oblique");
    face.condensed = has("condensed");
}

}  // namespace

FontCatalog::Face FontCatalog::faceFor(const UIFont& font) {
    Face face;
    if (const Entry* entry = lookup(font.fontName)) {
        face.family = entry->family->installed;
        // The table's spelling is used because it has the hyphen the style words are read after:
        // "Helvetica Light" arrives without one, but its entry is "Helvetica-Light", which gives
        // 300.
        applyStyleWords(entry->font, face);
    } else {
        face.family = installed(font.fontName) ? font.fontName : kSans;
        applyStyleWords(font.fontName, face);
    }
    // The bold flag lifts only faces lighter than semibold: a light face of 300 becomes 700, while
    // a semibold one stays at 600.
    if (font.bold && face.weight < 600) face.weight = 700;
    return face;
}

bool FontCatalog::isAvailable(const std::string& name) {
    if (name.empty()) return false;
    if (const Entry* entry = lookup(name)) {
        return entry->family->name != kIconFontName || installed(kIconFontFamily);
    }
    return installed(name);
}

std::string FontCatalog::familyNameOf(const std::string& name) {
    const Entry* entry = lookup(name);
    if (entry) return entry->family->name;
    // A family known only to fontconfig comes back in the caller's own spelling.
    return installed(name) ? name : std::string();
}

std::vector<std::string> FontCatalog::familyNames() {
    std::vector<std::string> names;
    for (const auto& family : families()) {
        if (family.name != kIconFontName || installed(kIconFontFamily)) names.push_back(family.name);
    }
    // Sorted by character code, which puts ".SF UI Text" ahead of the names that start with a
    // letter.
    std::sort(names.begin(), names.end());
    return names;
}

// A family of the table gives the platform's names; another family that
// fontconfig has gives the PostScript names of its installed faces.
std::vector<std::string> FontCatalog::fontNamesForFamilyName(const std::string& family) {
    for (const auto& f : families()) {
        // Only case is ignored here, unlike in lookup: "helvetica neue" finds the row, but
        // "HelveticaNeue" goes on to fontconfig.
        if (lower(f.name) == lower(family)) {
            if (f.name == kIconFontName && !installed(kIconFontFamily)) return {};
            return f.fonts;
        }
    }
    return installedFontNames(family);
}

}  // namespace platform
