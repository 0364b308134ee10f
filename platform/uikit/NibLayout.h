#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace platform {

class NSBundle;
class UIView;
struct Error;

// A nib described in JSON: a file "layouts/<name>.json" in a bundle's resource
// folder describes one root view and the tree below it. UINib falls back to
// these files when no factory is registered under a nib name.
//
// Format (an object per view; the root is the file's top-level object):
//   "class"            "UIView" (default), "UILabel", "UITextField",
//                      "UITextView", "UIButton" or "UIImageView"
//   "frame"            [x, y, width, height] in points (default all 0)
//   "tag"              integer (default 0)
//   "backgroundColor"  colour (below); absent means clear
//   "alpha"            number from 0 to 1 (default 1)
//   "hidden"           boolean
//   "clipsToBounds"    boolean
//   "userInteractionEnabled" boolean
//   "contentMode"      "scaleToFill", "scaleAspectFit", "scaleAspectFill",
//                      "center", "top", "bottom", "left", "right"
//   "subviews"         array of view objects, back to front
// Text views (UILabel, UITextField, UITextView, UIButton's title):
//   "text"             string (a button's title for the normal state)
//   "font"             {"name": font name, "size": points}; a name ending in
//                      "-Bold" or the name "boldSystem" is bold; "system" or
//                      absent is the system font
//   "textColor"        colour
//   "textAlignment"    "left", "center", "right", "justified", "natural"
// UILabel only: "numberOfLines" (integer), "minimumScaleFactor" (0..1; also
//   turns on adjustsFontSizeToFitWidth).
// UITextField only: "placeholder" (string), "borderStyle" ("none", "line",
//   "bezel", "roundedRect"), "minimumFontSize" (points).
// UIImageView and UIButton: "image", an image resource name (UIImage::imageNamed);
//   a name that is not found is an error.
// Colours: "#RRGGBB", "#RRGGBBAA", or {"white": w, "alpha": a}, or
//   {"red": r, "green": g, "blue": b, "alpha": a} with components 0..1.
// Unknown keys, unknown classes, keys that do not apply to the view's class and
// values of the wrong type are rejected with the file name and the path of the
// offending view, so a typo in a layout is found when it loads, not on screen.
class NibLayout {
public:
    // Reads and checks "layouts/<name>.json" of the bundle (main bundle when
    // null). Answers null, with the reason in `error` when given, for a name
    // that is empty or not a plain file name, a missing or unreadable file,
    // bad JSON, or a description that breaks the format above.
    static std::shared_ptr<NibLayout> layoutNamed(const std::string& name, const NSBundle* bundle = nullptr,
                                                  Error* error = nullptr);
    // The same from JSON text; `fileName` names the source in error reasons.
    static std::shared_ptr<NibLayout> layoutWithJSON(const std::string& json, const std::string& fileName,
                                                     const NSBundle* bundle = nullptr, Error* error = nullptr);
    // Where "layouts/<name>.json" would be in the bundle's resource folder
    // (main bundle when null); empty for a name that is not a plain file name.
    static std::filesystem::path pathForLayoutNamed(const std::string& name, const NSBundle* bundle = nullptr);

    // A new view tree (new views on every call); never null, never fails: the
    // description was checked when the layout was read.
    std::shared_ptr<UIView> instantiate() const;
    // The file (or source name) the layout was read from.
    const std::string& fileName() const { return fileName_; }

    struct Node;
    NibLayout(std::string fileName, std::shared_ptr<const Node> root);

private:
    std::string fileName_;
    std::shared_ptr<const Node> root_;
};

// Error domain of layout failures.
inline constexpr const char* NibLayoutErrorDomain = "NibLayout";

}  // namespace platform
