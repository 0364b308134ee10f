/*
 * Builds the feedback mail as plain strings. currentFacts() gathers what depends on the device and
 * the app's info dictionary, and htmlBody() turns those facts and the localised texts into one
 * page, so the page can be built for other facts too. Raw text goes into the helpers and is
 * escaped there, just before it is joined to markup; a caller that escaped first would have its
 * text escaped twice.
 */
#include "shell/FeedbackMail.h"

#include "items/TextFormat.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIDevice.h"
#include "shell/LocalizedText.h"
#include "store/EncFileManagement.h"
#include "store/ZMFileType.h"
#include "ui/cards/ItemInterationController+ShareText.h"

namespace kestrin {
namespace {

// The file type of a document's preview image, whose width the table takes.
constexpr int kPreviewFileType = FileTypePreviewFileDocument;

std::string escape(const std::string& text) { return ShareText::htmlEscape(text); }

std::string infoText(const char* key) {
    return platform::NSBundle::mainBundle().objectForInfoDictionaryKey(key).stringOr();
}

// A localised text that may carry line breaks: escaped, with its "<br/>"
// marks kept as breaks.
std::string escapeKeepingBreaks(const std::string& text) {
    // The pieces between the marks are escaped one by one and the marks put back as they are. With
    // "A<br/>B" the mark is found at 1, "A" is escaped, start moves to 6 and "B" goes out as the
    // rest. Other spellings such as "<br>" are escaped like ordinary text.
    const std::string marker = "<br/>";
    std::string out;
    std::size_t start = 0;
    for (std::size_t found; (found = text.find(marker, start)) != std::string::npos; start = found + marker.size())
        out += escape(text.substr(start, found - start)) + marker;
    return out + escape(text.substr(start));
}

std::string row(const std::string& label, const std::string& value) {
    return "<tr><td style='padding:5px;color:gray; font-size:0.9em; text-align:right; width: 80px;'>" + escape(label) +
           "</td><td>" + escape(value) + "</td></tr>";
}

}  // namespace

FeedbackMail::Facts FeedbackMail::currentFacts() {
    Facts facts;
    facts.tableWidth = static_cast<int>(EncFileManagement::expectedSizeForDocType(kPreviewFileType).width);
    facts.deviceModel = platform::UIDevice::currentDevice()->model();
    facts.displayName = infoText("CFBundleDisplayName");
    facts.shortVersion = infoText("CFBundleShortVersionString");
    return facts;
}

std::string FeedbackMail::subject() { return L(kSubject); }

std::string FeedbackMail::htmlBody(const Facts& facts) {
    std::string html = "<html><head> <meta http-equiv=\"Content-Type\" content=\"multipart/mixed; charset=UTF-16\"/>";
    // The width is an int, so it prints as "320"; std::to_string of a double would give
    // "320.000000".
    html += "<style> table { width:" + std::to_string(facts.tableWidth) +
            "px; border:1px solid silver; border-collapse:collapse; margin:5px;} td {padding:5px;border:1px solid "
            "silver;} td.label { padding:5px;color:gray; font-size:0.9em; text-align:right; width: 80px;} "
            "</style></head> ";
    // The comma here and the "!" after the thanks are added outside the translations, which must
    // not carry their own.
    html += "<body><p>" + escape(L(kDearUser)) + ",<br/>" + escapeKeepingBreaks(L(kIntroduction)) + "</p>";
    html += "<p><table style='border:1px solid silver; border-collapse:collapse;'>";
    html += row(L(kDeviceLabel), facts.deviceModel);
    html += row(L(kAppLabel), TextFormat::fillFormat("%@ (%@)", {facts.displayName, facts.shortVersion}));
    // The value cell stays empty for the user to fill in.
    html += row(L(kFeatureLabel), "");
    html += "</table></p>";
    html += "<p>" + escape(L(kThanks)) + "!<br/>" + escape(L(kTeam)) + "</p></body></html>";
    return html;
}

}  // namespace kestrin
