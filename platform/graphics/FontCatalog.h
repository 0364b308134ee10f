#pragma once

#include <string>
#include <vector>

namespace platform {

struct UIFont;

// The platform's font names and the installed faces that stand for them:
// the system font, Helvetica, Helvetica Neue, Kailasa and Noteworthy are
// drawn with DejaVu Sans, Arial too; Courier, Courier New and Menlo with
// DejaVu Sans Mono; Georgia and Times New Roman with DejaVu Serif; the app's
// icon font "Kestrin" with the installed Font Awesome, whose pictograms sit at
// the code points the app uses (U+F000 onward). Safe on any thread.
class FontCatalog {
public:
    // An installed face: a fontconfig family, a weight (100 to 900, 400
    // regular, 700 bold), italic or not, condensed or not.
    struct Face {
        std::string family;
        int weight = 400;
        bool italic = false;
        bool condensed = false;
    };

    // The face that draws a font: its name's family and style words
    // ("Bold", "Light", "Italic", ...) and its bold flag; unknown names are
    // drawn with the sans-serif face.
    static Face faceFor(const UIFont& font);
    // Whether a font of that name exists: a name of the families above
    // (PostScript name such as "HelveticaNeue-Bold" or full name such as
    // "Helvetica Light"), the icon font when it is installed, or the family
    // of an installed font.
    static bool isAvailable(const std::string& name);
    // The family of a known font name ("Helvetica Neue" for "HelveticaNeue-Bold"); empty when unknown.
    static std::string familyNameOf(const std::string& name);
    // The family names known, in alphabetical order.
    static std::vector<std::string> familyNames();
    // The font names of a family, regular face first; empty for an unknown family.
    static std::vector<std::string> fontNamesForFamilyName(const std::string& family);
};

}  // namespace platform
