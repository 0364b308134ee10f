/*
 * Turns a JSON description of a view tree into live views, in two stages. The parser first checks
 * the whole document and resolves its images into a tree of immutable nodes; build then walks that
 * tree and creates the views. Problems in the description are therefore reported at load time,
 * with the place in the document, and instantiation has no error path of its own. A loaded layout
 * can be instantiated repeatedly, as its nodes are not changed by building.
 */
#include "platform/uikit/NibLayout.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <set>
#include <vector>

#include "platform/foundation/ByteCodec.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIView.h"

namespace platform {

using json = nlohmann::json;

// A new value needs an entry in the parser's class table, a key set in keysOf and a case in build.
enum class NibViewClass { View, Label, TextField, TextView, Button, ImageView };

// One checked view of the description. An empty optional means the key was absent, and build then
// leaves the created view's own default alone, so "hidden": false and no "hidden" at all are kept
// apart. The tag and the background colour are the exceptions: build sets them in either case.
struct NibLayout::Node {
    NibViewClass viewClass = NibViewClass::View;
    CGRect frame;
    long tag = 0;
    std::optional<UIColor> backgroundColor;
    std::optional<double> alpha;
    std::optional<bool> hidden;
    std::optional<bool> clipsToBounds;
    std::optional<bool> userInteractionEnabled;
    std::optional<UIViewContentMode> contentMode;
    std::optional<std::string> text;
    std::optional<std::string> placeholder;
    std::optional<UIFont> font;
    std::optional<UIColor> textColor;
    std::optional<NSTextAlignment> textAlignment;
    std::optional<long> numberOfLines;
    std::optional<double> minimumScaleFactor;
    std::optional<double> minimumFontSize;
    std::optional<UITextBorderStyle> borderStyle;
    // Null when the key is absent; a name that finds no image is rejected during parsing.
    std::shared_ptr<UIImage> image;
    // Kept in the order of the JSON array, which is also the order in which build adds the views.
    std::vector<std::shared_ptr<const Node>> subviews;
};

namespace {

// Raised inside the parser only; layoutWithJSON turns it into an Error.
struct LayoutError {
    // Place and complaint joined, such as "root.subviews[2]: a view must be an object".
    std::string reason;
};

// Being [[noreturn]], it can end a function that has to return a value, as in choice, and code
// after a failed check may rely on the check having held.
[[noreturn]] void reject(const std::string& where, const std::string& what) { throw LayoutError{where + ": " + what}; }

// Gives the keys a class accepts; parse rejects the rest, so a misspelt key or one meant for
// another class is an error and not silently ignored. A new attribute has to be added here as well
// as in Node, parse and build. The sets are function statics, built on the first call, so the
// returned reference stays valid.
const std::set<std::string>& keysOf(NibViewClass c) {
    static const std::set<std::string> common{"class", "frame", "tag", "backgroundColor", "alpha", "hidden",
                                              "clipsToBounds", "userInteractionEnabled", "contentMode", "subviews"};
    static const std::set<std::string> view = common;
    static const std::set<std::string> label = [] {
        auto s = common;
        s.insert({"text", "font", "textColor", "textAlignment", "numberOfLines", "minimumScaleFactor"});
        return s;
    }();
    static const std::set<std::string> textField = [] {
        auto s = common;
        s.insert({"text", "placeholder", "font", "textColor", "textAlignment", "borderStyle", "minimumFontSize"});
        return s;
    }();
    static const std::set<std::string> textView = [] {
        auto s = common;
        s.insert({"text", "font", "textColor", "textAlignment"});
        return s;
    }();
    static const std::set<std::string> button = [] {
        auto s = common;
        s.insert({"text", "font", "textColor", "textAlignment", "image"});
        return s;
    }();
    static const std::set<std::string> imageView = [] {
        auto s = common;
        s.insert("image");
        return s;
    }();
    switch (c) {
        case NibViewClass::View: return view;
        case NibViewClass::Label: return label;
        case NibViewClass::TextField: return textField;
        case NibViewClass::TextView: return textView;
        case NibViewClass::Button: return button;
        case NibViewClass::ImageView: return imageView;
    }
    // Reached only by a value outside the enumeration, since the switch covers each named one.
    return view;
}

// Integers are accepted too and come back as double. `where` and `key` serve only the error text.
double number(const json& v, const std::string& where, const std::string& key) {
    if (!v.is_number()) reject(where, "\"" + key + "\" must be a number");
    const double d = v.get<double>();
    if (!std::isfinite(d)) reject(where, "\"" + key + "\" must be finite");
    return d;
}

// Both ends are allowed: 0 and 1 pass, 1.01 is rejected.
double unitNumber(const json& v, const std::string& where, const std::string& key) {
    const double d = number(v, where, key);
    if (d < 0 || d > 1) reject(where, "\"" + key + "\" must lie between 0 and 1");
    return d;
}

std::string text(const json& v, const std::string& where, const std::string& key) {
    if (!v.is_string()) reject(where, "\"" + key + "\" must be a string");
    return v.get<std::string>();
}

bool flag(const json& v, const std::string& where, const std::string& key) {
    if (!v.is_boolean()) reject(where, "\"" + key + "\" must be true or false");
    return v.get<bool>();
}

// Reads a colour in one of three forms: a hex string, an object with "white", or an object with
// "red", "green" and "blue". The objects hold components from 0 to 1 and may add "alpha"; left
// out, it is 1.
UIColor colour(const json& v, const std::string& where, const std::string& key) {
    if (v.is_string()) {
        const auto s = v.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            // The fourth part starts at 1, so the six-digit form comes out opaque.
            double parts[4] = {0, 0, 0, 1};
            bool ok = true;
            // Takes the digits in pairs after the '#': three rounds for seven characters, four for
            // nine. "#FF8000" gives 255/255 = 1, 128/255 (about 0.502) and 0, with alpha left at
            // 1.
            for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
                const int hi = ByteCodec::hexDigitValue(s[1 + i * 2]), lo = ByteCodec::hexDigitValue(s[2 + i * 2]);
                // A bad digit only clears the flag, so that the message below covers a wrong
                // length and a wrong digit alike.
                if (hi < 0 || lo < 0) ok = false;
                else parts[i] = (hi * 16 + lo) / 255.0;
            }
            if (ok) return {parts[0], parts[1], parts[2], parts[3]};
        }
        reject(where, "\"" + key + "\" must be \"#RRGGBB\" or \"#RRGGBBAA\"");
    }
    if (!v.is_object()) reject(where, "\"" + key + "\" must be a colour");
    double alpha = 1;
    // Read before the form is chosen, because both object forms share it.
    if (v.contains("alpha")) alpha = unitNumber(v["alpha"], where, key + ".alpha");
    // "white" decides the form: {"white": 0.5} gives 0.5 for the three components, and a "red"
    // beside it is rejected as unknown.
    if (v.contains("white")) {
        for (const auto& [k, _] : v.items())
            if (k != "white" && k != "alpha") reject(where, "unknown key \"" + k + "\" in \"" + key + "\"");
        const double w = unitNumber(v["white"], where, key + ".white");
        return {w, w, w, alpha};
    }
    // Unknown keys are checked before missing ones, so a misspelt "gren" is named itself and not
    // reported as a lack of "green".
    for (const auto& [k, _] : v.items())
        if (k != "red" && k != "green" && k != "blue" && k != "alpha")
            reject(where, "unknown key \"" + k + "\" in \"" + key + "\"");
    for (const char* c : {"red", "green", "blue"})
        if (!v.contains(c)) reject(where, "\"" + key + "\" lacks \"" + c + "\"");
    return {unitNumber(v["red"], where, key + ".red"), unitNumber(v["green"], where, key + ".green"),
            unitNumber(v["blue"], where, key + ".blue"), alpha};
}

// The size is required and the name optional. "system" and "boldSystem" are reserved words for the
// system fonts; another non-empty name goes to fontWithName as written.
UIFont font(const json& v, const std::string& where) {
    if (!v.is_object()) reject(where, "\"font\" must be an object with \"name\" and \"size\"");
    for (const auto& [k, _] : v.items())
        if (k != "name" && k != "size") reject(where, "unknown key \"" + k + "\" in \"font\"");
    if (!v.contains("size")) reject(where, "\"font\" lacks \"size\"");
    const double size = number(v["size"], where, "font.size");
    if (size <= 0 || size > 1000) reject(where, "\"font.size\" must be above 0 and at most 1000");
    // A missing name means the system font, while an empty one is an error below.
    const std::string name = v.contains("name") ? text(v["name"], where, "font.name") : "system";
    if (name == "system") return UIFont::systemFontOfSize(size);
    if (name == "boldSystem") return UIFont::boldSystemFontOfSize(size);
    if (name.empty()) reject(where, "\"font.name\" is empty");
    return UIFont::fontWithName(name, size);
}

// Maps a string to a value through a table of names, compared exactly and with regard to case.
// When none matches, the message lists the accepted names: "borderStyle" must be one of none,
// line, bezel, roundedRect (not "dotted").
template <typename T>
T choice(const json& v, const std::string& where, const std::string& key,
         const std::vector<std::pair<const char*, T>>& table) {
    const auto s = text(v, where, key);
    for (const auto& [name, value] : table)
        if (s == name) return value;
    std::string names;
    for (const auto& [name, _] : table) names += std::string(names.empty() ? "" : ", ") + name;
    reject(where, "\"" + key + "\" must be one of " + names + " (not \"" + s + "\")");
}

struct Parser {
    // Used for image lookups. It is not owned and may be null, as layoutWithJSON passes its
    // argument on unchanged; it has to live only as long as the parse.
    const NSBundle* bundle;

    // Checks one view object and, through recursion, its subviews. `where` is the path to the
    // object and grows with each level, so that an error deep in the tree can be found. The first
    // problem throws and abandons the whole tree.
    std::shared_ptr<const NibLayout::Node> parse(const json& v, const std::string& where, int depth) {
        // The root has depth 0, so 65 levels pass and the next is rejected. The limit bounds the
        // recursion here and, since build follows the same tree, there too.
        if (depth > 64) reject(where, "views nested too deeply");
        if (!v.is_object()) reject(where, "a view must be an object");
        auto node = std::make_shared<NibLayout::Node>();
        // The class is settled first because the set of allowed keys depends on it. Without the
        // key the node stays a plain view.
        if (v.contains("class")) {
            node->viewClass = choice<NibViewClass>(v["class"], where, "class",
                                                   {{"UIView", NibViewClass::View},
                                                    {"UILabel", NibViewClass::Label},
                                                    {"UITextField", NibViewClass::TextField},
                                                    {"UITextView", NibViewClass::TextView},
                                                    {"UIButton", NibViewClass::Button},
                                                    {"UIImageView", NibViewClass::ImageView}});
        }
        // After this check the code below can read a key wherever it is present, without asking
        // whether the class supports it.
        const auto& allowed = keysOf(node->viewClass);
        for (const auto& [k, _] : v.items())
            if (!allowed.count(k)) reject(where, "unknown key \"" + k + "\" for this view's class");

        if (v.contains("frame")) {
            const auto& f = v["frame"];
            if (!f.is_array() || f.size() != 4) reject(where, "\"frame\" must be [x, y, width, height]");
            node->frame = {{number(f[0], where, "frame"), number(f[1], where, "frame")},
                           {number(f[2], where, "frame"), number(f[3], where, "frame")}};
            // Only the size is restricted; a negative x or y is a valid position outside the
            // parent's origin.
            if (node->frame.size.width < 0 || node->frame.size.height < 0)
                reject(where, "\"frame\" has a negative size");
        }
        if (v.contains("tag")) {
            // The type test refuses 3.0 as well as 3.5. The magnitude is compared as a double
            // before the conversion, so the value fits even a 32-bit long.
            if (!v["tag"].is_number_integer() || std::abs(v["tag"].get<double>()) > 1e9)
                reject(where, "\"tag\" must be an integer of at most nine digits");
            node->tag = v["tag"].get<long>();
        }
        if (v.contains("backgroundColor")) node->backgroundColor = colour(v["backgroundColor"], where, "backgroundColor");
        if (v.contains("alpha")) node->alpha = unitNumber(v["alpha"], where, "alpha");
        if (v.contains("hidden")) node->hidden = flag(v["hidden"], where, "hidden");
        if (v.contains("clipsToBounds")) node->clipsToBounds = flag(v["clipsToBounds"], where, "clipsToBounds");
        if (v.contains("userInteractionEnabled"))
            node->userInteractionEnabled = flag(v["userInteractionEnabled"], where, "userInteractionEnabled");
        if (v.contains("contentMode")) {
            node->contentMode = choice<UIViewContentMode>(v["contentMode"], where, "contentMode",
                                                          {{"scaleToFill", UIViewContentMode::ScaleToFill},
                                                           {"scaleAspectFit", UIViewContentMode::ScaleAspectFit},
                                                           {"scaleAspectFill", UIViewContentMode::ScaleAspectFill},
                                                           {"center", UIViewContentMode::Center},
                                                           {"top", UIViewContentMode::Top},
                                                           {"bottom", UIViewContentMode::Bottom},
                                                           {"left", UIViewContentMode::Left},
                                                           {"right", UIViewContentMode::Right}});
        }
        if (v.contains("text")) node->text = text(v["text"], where, "text");
        if (v.contains("placeholder")) node->placeholder = text(v["placeholder"], where, "placeholder");
        if (v.contains("font")) node->font = font(v["font"], where);
        if (v.contains("textColor")) node->textColor = colour(v["textColor"], where, "textColor");
        if (v.contains("textAlignment")) {
            node->textAlignment = choice<NSTextAlignment>(v["textAlignment"], where, "textAlignment",
                                                          {{"left", NSTextAlignment::Left},
                                                           {"center", NSTextAlignment::Center},
                                                           {"right", NSTextAlignment::Right},
                                                           {"justified", NSTextAlignment::Justified},
                                                           {"natural", NSTextAlignment::Natural}});
        }
        if (v.contains("numberOfLines")) {
            // The range is tested before the conversion to long, as with the tag.
            if (!v["numberOfLines"].is_number_integer() || v["numberOfLines"].get<double>() < 0 ||
                v["numberOfLines"].get<double>() > 1e6)
                reject(where, "\"numberOfLines\" must be a whole number, 0 or more");
            node->numberOfLines = v["numberOfLines"].get<long>();
        }
        if (v.contains("minimumScaleFactor"))
            node->minimumScaleFactor = unitNumber(v["minimumScaleFactor"], where, "minimumScaleFactor");
        if (v.contains("minimumFontSize")) {
            // A size in font units and not a share, so it has no upper limit of 1 as
            // minimumScaleFactor has.
            node->minimumFontSize = number(v["minimumFontSize"], where, "minimumFontSize");
            if (*node->minimumFontSize < 0) reject(where, "\"minimumFontSize\" must not be negative");
        }
        if (v.contains("borderStyle")) {
            node->borderStyle = choice<UITextBorderStyle>(v["borderStyle"], where, "borderStyle",
                                                          {{"none", UITextBorderStyle::None},
                                                           {"line", UITextBorderStyle::Line},
                                                           {"bezel", UITextBorderStyle::Bezel},
                                                           {"roundedRect", UITextBorderStyle::RoundedRect}});
        }
        if (v.contains("image")) {
            const auto name = text(v["image"], where, "image");
            // Looked up while parsing, so that a missing image fails the load and not a later
            // instantiate. Views built from this node share the one image object.
            node->image = UIImage::imageNamed(name, bundle);
            if (!node->image) reject(where, "no image resource named \"" + name + "\"");
        }
        if (v.contains("subviews")) {
            const auto& subs = v["subviews"];
            if (!subs.is_array()) reject(where, "\"subviews\" must be an array");
            // Extends the path by index: the third child of the first child is reported as
            // root.subviews[0].subviews[2].
            for (size_t i = 0; i < subs.size(); ++i)
                node->subviews.push_back(parse(subs[i], where + ".subviews[" + std::to_string(i) + "]", depth + 1));
        }
        return node;
    }
};

// Creates the view for a node and then, by recursion, its subviews. It does no checking and relies
// on parse for valid ranges and for attributes that suit the class. Settings of one class are made
// inside the switch, those common to views after it.
std::shared_ptr<UIView> build(const NibLayout::Node& node) {
    std::shared_ptr<UIView> view;
    switch (node.viewClass) {
        case NibViewClass::View: view = std::make_shared<UIView>(node.frame); break;
        case NibViewClass::Label: {
            auto label = std::make_shared<UILabel>(node.frame);
            if (node.text) label->setText(*node.text);
            if (node.font) label->setFont(*node.font);
            if (node.textColor) label->setTextColor(*node.textColor);
            if (node.textAlignment) label->setTextAlignment(*node.textAlignment);
            if (node.numberOfLines) label->setNumberOfLines(*node.numberOfLines);
            // The factor alone would not make the label shrink its text, so giving the key also
            // turns the fitting on. Without the key both settings keep the label's defaults.
            if (node.minimumScaleFactor) {
                label->setMinimumScaleFactor(*node.minimumScaleFactor);
                label->setAdjustsFontSizeToFitWidth(true);
            }
            view = label;
            break;
        }
        case NibViewClass::TextField: {
            auto field = std::make_shared<UITextField>(node.frame);
            if (node.text) field->setText(*node.text);
            if (node.placeholder) field->setPlaceholder(*node.placeholder);
            if (node.font) field->setFont(*node.font);
            if (node.textColor) field->setTextColor(*node.textColor);
            if (node.textAlignment) field->setTextAlignment(*node.textAlignment);
            if (node.borderStyle) field->setBorderStyle(*node.borderStyle);
            // As with the label's scale factor, the presence of the key turns the fitting on, even
            // for a minimum of 0.
            if (node.minimumFontSize) {
                field->setMinimumFontSize(*node.minimumFontSize);
                field->setAdjustsFontSizeToFitWidth(true);
            }
            view = field;
            break;
        }
        case NibViewClass::TextView: {
            auto textView = std::make_shared<UITextView>(node.frame);
            if (node.text) textView->setText(*node.text);
            if (node.font) textView->setFont(*node.font);
            if (node.textColor) textView->setTextColor(*node.textColor);
            if (node.textAlignment) textView->setTextAlignment(*node.textAlignment);
            view = textView;
            break;
        }
        case NibViewClass::Button: {
            // The factory takes a type and no frame, so the frame follows in a separate call.
            auto button = UIButton::buttonWithType(UIButtonType::Custom);
            button->setFrame(node.frame);
            // Title, title colour and image are set for the normal state; the font and the
            // alignment have no state and go to the title label directly.
            if (node.text) button->setTitle(*node.text, UIControlStateNormal);
            if (node.textColor) button->setTitleColor(*node.textColor, UIControlStateNormal);
            if (node.font) button->titleLabel()->setFont(*node.font);
            if (node.textAlignment) button->titleLabel()->setTextAlignment(*node.textAlignment);
            if (node.image) button->setImage(node.image, UIControlStateNormal);
            view = button;
            break;
        }
        case NibViewClass::ImageView: {
            auto imageView = std::make_shared<UIImageView>(node.frame);
            if (node.image) imageView->setImage(node.image);
            view = imageView;
            break;
        }
    }
    // From here on the calls go through the base class, so one copy serves the six classes. The
    // tag is set even when the key was absent, and is then 0.
    view->setTag(node.tag);
    // Views of a layout start clear, as in an interface file with no colour set.
    view->setBackgroundColor(node.backgroundColor ? node.backgroundColor : std::optional<UIColor>(UIColor::clearColor()));
    if (node.alpha) view->setAlpha(*node.alpha);
    if (node.hidden) view->setHidden(*node.hidden);
    if (node.clipsToBounds) view->setClipsToBounds(*node.clipsToBounds);
    if (node.userInteractionEnabled) view->setUserInteractionEnabled(*node.userInteractionEnabled);
    if (node.contentMode) view->setContentMode(*node.contentMode);
    // Depth first: a child is complete with its own subviews before it is added. Children are
    // added in array order, so on this platform a later sibling is drawn over an earlier one.
    for (const auto& sub : node.subviews) view->addSubview(build(*sub));
    return view;
}

// Accepts a single file name without its extension. "menu" and "menu.v2" pass; "", "..", "a/b" and
// names with a backslash or a NUL character do not. The backslash is refused on systems where it
// is no separator too, so a name is judged alike everywhere.
bool isPlainName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name != "." && name != ".." && name.find('\0') == std::string::npos;
}

}  // namespace

// Expects a non-null root, which instantiate dereferences without a test; layoutWithJSON passes
// the parser's result, and that is never null.
NibLayout::NibLayout(std::string fileName, std::shared_ptr<const Node> root)
    : fileName_(std::move(fileName)), root_(std::move(root)) {}

// Only composes the path and does not look whether the file exists. An empty path is the sign for
// an unacceptable name; "menu" becomes layouts/menu.json under the bundle's resources.
std::filesystem::path NibLayout::pathForLayoutNamed(const std::string& name, const NSBundle* bundle) {
    if (!isPlainName(name)) return {};
    // No bundle means the main bundle.
    const NSBundle& b = bundle ? *bundle : NSBundle::mainBundle();
    return b.resourcePath() / "layouts" / (name + ".json");
}

// Loads in steps, each with its own error code: 1 for an unacceptable name, 2 for a file that
// yields no contents, then 3 and 4 from layoutWithJSON for text that is not JSON and for a
// description that breaks the rules. A failure returns null.
std::shared_ptr<NibLayout> NibLayout::layoutNamed(const std::string& name, const NSBundle* bundle, Error* error) {
    const auto path = pathForLayoutNamed(name, bundle);
    if (path.empty()) {
        fail(error, Error::withDescription(NibLayoutErrorDomain, 1, "\"" + name + "\" is not a layout name"));
        return nullptr;
    }
    const auto bytes = NSFileManager::contentsAtPath(path);
    if (!bytes) {
        fail(error, Error::withDescription(NibLayoutErrorDomain, 2, path.string() + ": no such layout file"));
        return nullptr;
    }
    // The full path serves as the file name, so later messages begin with it. The bundle is handed
    // on as received, null included, for the image lookups.
    return layoutWithJSON(std::string(bytes->begin(), bytes->end()), path.string(), bundle, error);
}

std::shared_ptr<NibLayout> NibLayout::layoutWithJSON(const std::string& jsonText, const std::string& fileName,
                                                     const NSBundle* bundle, Error* error) {
    // With exceptions turned off, a syntax error comes back as a discarded value, which has to be
    // tested before the document is used.
    const json document = json::parse(jsonText, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded()) {
        fail(error, Error::withDescription(NibLayoutErrorDomain, 3, fileName + ": not valid JSON"));
        return nullptr;
    }
    // LayoutError is caught here and does not leave this function; exceptions of other types pass
    // through to the caller.
    try {
        Parser parser{bundle};
        auto root = parser.parse(document, "root", 0);
        return std::make_shared<NibLayout>(fileName, std::move(root));
    } catch (const LayoutError& e) {
        fail(error, Error::withDescription(NibLayoutErrorDomain, 4, fileName + ": " + e.reason));
        return nullptr;
    }
}

// Builds a new tree on each call, so callers can change their views without affecting one another;
// the images are shared between the trees.
std::shared_ptr<UIView> NibLayout::instantiate() const { return build(*root_); }

}  // namespace platform
