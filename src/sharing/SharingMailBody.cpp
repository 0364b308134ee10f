/*
 * Builds the mail's HTML as one string, appended from top to bottom: message, access key, picture,
 * open button, expiry notice, sender's note and the fallback links. Security level 0 decides three
 * places together: the key is printed and added to both links, while any other level leaves it out
 * of all three and adds the sender's note instead. Labels pass through the localised strings.
 */
#include "sharing/SharingMailBody.h"

#include "platform/foundation/HTMLText.h"
#include "platform/foundation/NSBundle.h"

namespace kestrin {

namespace {

std::string mailText(const std::string& key) { return platform::NSLocalizedString(key); }

// The localised format with its one "%@" replaced by the value.
std::string withOneValue(const std::string& format, const std::string& value) {
    // Only the first "%@" is replaced: "within %@" with "24 hours" gives "within 24 hours". A
    // format without one comes back unchanged and the value is dropped.
    const auto at = format.find("%@");
    if (at == std::string::npos) return format;
    return format.substr(0, at) + value + format.substr(at + 2);
}

// Opens the body and one div; the end of compose closes both, so the two must change together.
constexpr const char* kBodyOpening =
    "<body style=\"font-size:14px;line-height:20px;font-family:'Helvetica Neue', Helvetica, Arial, sans-serif;"
    "color:#333333;margin:0;padding:0px;background-color:#ffffff;\">"
    "<div style=\"max-width:640px;margin:auto;padding:10px;text-align:center;\">";
// This style and the button's go into attributes quoted with "'", so neither may contain that
// character.
constexpr const char* kKeyStyle =
    "background-color:#eeeeee;border-radius:10px;font-weight:800;font-size:20px;padding:5px 10px;width:100%;"
    "height:50px;line-height:100px;";
constexpr const char* kButtonStyle =
    "background-color:#0067dd;border-radius:10px;font-weight:400;font-size:1.2em;line-height:44px;height:44px;"
    "padding:10px 15px;text-align:center;text-decoration:none;color:#ffffff;";
// Starts the query string, which is why compose adds the access key with "&". The angle brackets
// stay unescaped so that the placeholders keep their exact spelling.
constexpr const char* kPlaceholders = "?objectId=<objectId>&mail=<mail>";

}  // namespace

std::string SharingMailBody::escapedHTML(const std::string& text) { return platform::HTMLText::escaped(text); }

std::string SharingMailBody::compose(const Content& content) {
    const bool keyInMail = content.securityLevel == 0;
    std::string body = kBodyOpening;
    if (!content.message.empty()) body += escapedHTML(content.message) + "<br><br>";
    if (keyInMail) {
        const auto& key = content.accessKey;
        // Shown in two groups, so "123456" reads "123 456"; the links carry it without the space.
        // The size test matters because substr(3) throws on a text shorter than 3.
        body += mailText("Access key") + ": <span style='" + kKeyStyle + "'>" + key.substr(0, 3) + " " +
                (key.size() > 3 ? key.substr(3) : std::string()) + "</span>";
    }
    // A "cid:" address names a part of the same mail, so the picture shows only if the mail
    // carries a part with that content identifier.
    body += "<br/><img src=\"cid:image.jpg\"><br/><br/>";
    body += std::string("<a href='") + kOpenLink + kPlaceholders;
    if (keyInMail) body += "&accessKey=" + content.accessKey;
    body += std::string("' style='") + kButtonStyle + "'>" + mailText("Open in Kestrin") +
            " &#11015;&#65038;</a><br/><br/><br/>";
    body += withOneValue(mailText("The data will be automatically erased within %@"), content.periodTitle) + ".<br>";
    if (!keyInMail)
        body += escapedHTML(content.senderName) + " " + mailText("will communicate the access key verbally or via SMS.") +
                "<br>";
    body += std::string("<p style='color:#666666;font-size:0.8em;margin-top:2em;'><a href='") + kWebPage + kPlaceholders;
    if (keyInMail) body += "&accessKey=" + content.accessKey;
    // The anchor with kAppPage is part of the lookup key, so a change of that address also changes
    // the key the localised strings must hold.
    body += "'>" + mailText("Link doesn't work ?") + "</a> " +
            mailText(std::string("Don\u2019t have <a href='") + kAppPage + "'>Kestrin</a> ?") + "</p></div></body>";
    return body;
}

}  // namespace kestrin
