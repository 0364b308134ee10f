/*
 * Builds the texts an item is shared with: an HTML body, a plain message and the label and value
 * pairs used for the PDF. All three take their fields from filledFields, which skips empty ones
 * and replaces masked values, so this rule has a single home. The HTML path escapes item text as
 * it enters the markup and embeds the card picture inline, while the message path uses the text as
 * it is.
 */
#include "ui/cards/ItemInterationController+ShareText.h"

#include <memory>
#include <vector>

#include "platform/dispatch/MainQueueCheck.h"
#include "platform/foundation/UnicodeText.h"
#include "crypto/CryptoHelper.h"
#include "items/FieldInteractionController.h"
#include "items/ItemInterationController.h"
#include "items/TextFormat.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/UnicodeText.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "store/Vault.h"
#include "ui/cards/ItemInterationController+CardImage.h"
#include "ui/cards/ItemViewCapture.h"

namespace kestrin::ShareText {

namespace {

constexpr double kImageWidth = 140.0;
constexpr double kImageHeight = 100.0;
constexpr double kJPEGQuality = 1.0;
// Note, contact and website fields are named "add...": they follow a separator.
constexpr const char* kNoteFieldPrefix = "add";

// One field ready to show. startsNotes is set on at most one line of a list, and each body turns
// it into its own kind of break.
struct FieldLine {
    std::string label;
    std::string value;
    bool startsNotes = false;
};

// The filled template fields in template order, masked values already
// replaced; the separator goes before the first note field only.
std::vector<FieldLine> filledFields(ItemInterationController& item) {
    std::vector<FieldLine> lines;
    bool separatorPlaced = false;
    for (const auto& field : item.FieldInteractionControllers()) {
        if (!field) continue;
        const auto value = field->value();
        // Fields without a value are dropped before the separator check, so an empty "add" field
        // does not use up the separator; it goes to the next filled one.
        if (!value || value->empty()) continue;
        const std::string name = field->name().value_or("");
        FieldLine line;
        // The lower-case name is the lookup key for the label, while the prefix test below uses
        // the name as stored and is case-sensitive.
        line.label = platform::NSLocalizedString(platform::unicode::lowercase(name));
        // The mask has a fixed length, so it does not give away how long the hidden value is.
        line.value = field->isSecureTextEntry() ? std::string(kMaskedValue) : *value;
        if (!separatorPlaced && TextFormat::startsWith(name, kNoteFieldPrefix)) {
            line.startsNotes = true;
            separatorPlaced = true;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> filledFieldTexts(ItemInterationController& item) {
    platform::assertMainQueue();
    std::vector<std::pair<std::string, std::string>> texts;
    // Moving the strings out is fine because the list is a temporary that lives until the loop
    // ends. The startsNotes mark is lost, so the pairs carry no separator.
    for (auto& line : filledFields(item)) texts.emplace_back(std::move(line.label), std::move(line.value));
    return texts;
}

// Works in one pass over the input, so the "&" of an inserted reference is not escaped again:
// "a<b&c" becomes "a&lt;b&amp;c". Bytes of multi-byte UTF-8 characters match no case and pass
// through unchanged. Quotes are covered too, which keeps the result usable inside attribute
// values.
std::string htmlEscape(const std::string& text) {
    platform::assertMainQueue();
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

std::string itemHTMLString(ItemInterationController& item) {
    platform::assertMainQueue();
    std::string html = TextFormat::fillFormat("<html><body><br /><center>%@</center><br /><br />",
                                              {htmlEscape(item.title().value_or(""))});
    // Not escaped, because base64Image returns finished markup; escaping it would show the tag as
    // text. Without a picture the centred block stays, but empty.
    html += TextFormat::fillFormat("<center>%@</center><br /><br />", {base64Image(item)});
    html += htmlNotesString(item);
    html += "</body></html>";
    return html;
}

std::string base64Image(ItemInterationController& item) {
    platform::assertMainQueue();
    auto picture = CardImage::cardPictureForSharing(item);
    if (!picture) return "";
    // The picture is scaled by drawing it in an off-screen view. Aspect fit keeps its proportions,
    // so a 280 x 100 picture is drawn 140 x 50 with space above and below.
    auto view = std::make_shared<platform::UIImageView>(platform::CGRect{{0, 0}, {kImageWidth, kImageHeight}});
    view->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    view->setImage(picture);
    auto captured = ItemViewCapture::captureView(view);
    auto jpeg = platform::UIImageJPEGRepresentation(captured, kJPEGQuality);
    if (!jpeg) return "";
    // The image travels inside the HTML as a data URI, so the mail needs no separate file for it.
    return "<img src=\"data:image/jpeg;base64," + Vault::app()->cipher()->DEPRECATED_base64EncodeData(*jpeg) +
           "\"/>";
}

std::string htmlNotesString(ItemInterationController& item) {
    platform::assertMainQueue();
    std::string html;
    for (const auto& line : filledFields(item)) {
        // The break goes before the field's own line, setting the notes apart from the fields
        // above.
        if (line.startsNotes) html += "<br />";
        html += TextFormat::fillFormat("<b>%@</b>: %@<br />", {htmlEscape(line.label), htmlEscape(line.value)});
    }
    return html;
}

std::string itemSMSString(ItemInterationController& item) {
    platform::assertMainQueue();
    // Plain text, so the title and fields are not escaped; running them through htmlEscape would
    // show the references to the reader.
    return TextFormat::fillFormat("%@\n\n\n%@\n\n",
                                  {platform::NSLocalizedString(kShareMessageKey), item.title().value_or("")}) +
           smsNotesString(item);
}

std::string smsNotesString(ItemInterationController& item) {
    platform::assertMainQueue();
    std::string text;
    for (const auto& line : filledFields(item)) {
        // Each paragraph already ends in a blank line, so this adds one more before the notes.
        if (line.startsNotes) text += "\n";
        text += TextFormat::fillFormat("%@: %@\n\n", {line.label, line.value});
    }
    return text;
}

}  // namespace kestrin::ShareText
