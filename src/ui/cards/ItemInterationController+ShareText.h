#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kestrin {

class ItemInterationController;

// The readable bodies an item is shared with: the HTML mail body and the
// message text. Every text taken from the item (title, field labels and
// values) is escaped before it enters the HTML, and a masked field never
// appears in clear in either body. Main thread (reads the item's records and
// draws its card).
namespace ShareText {

// Ten bullets, shown instead of the value of a masked field.
inline constexpr const char* kMaskedValue = "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";
// The share sentence, a key of the main bundle's string table.
inline constexpr const char* kShareMessageKey = "I would like to share with you this item.";

// The filled template fields in template order as (label, shown value): the
// label is the localised lower-case field name, a masked value is ten bullets.
std::vector<std::pair<std::string, std::string>> filledFieldTexts(ItemInterationController& item);

// The text with &, <, >, " and ' replaced by character references.
std::string htmlEscape(const std::string& text);

// "<html><body>" with the centred title, the card picture (base64Image) and
// htmlNotesString, then "</body></html>".
std::string itemHTMLString(ItemInterationController& item);
// An HTML image element with the card picture fitted into 140 x 100 points as
// an inline JPEG; "" when the card cannot be drawn.
std::string base64Image(ItemInterationController& item);
// One "<b>label</b>: value<br />" per filled template field in template order,
// with "<br />" once before the first note, contact or website field.
std::string htmlNotesString(ItemInterationController& item);
// The share sentence, the title, then smsNotesString.
std::string itemSMSString(ItemInterationController& item);
// One "label: value" paragraph per filled template field, with "\n" once
// before the first note, contact or website field.
std::string smsNotesString(ItemInterationController& item);

}  // namespace ShareText

}  // namespace kestrin
