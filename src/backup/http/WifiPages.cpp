/*
 * Builds the two HTML pages by loading a bundle template and replacing its "[[...]]" placeholders
 * with localised text, and maps image requests to bundle files. Each value is escaped for the
 * place it lands in: HTML content or a single-quoted script string. An unreadable or oversized
 * template becomes an empty string, which the page builders return unchanged.
 */
#include "backup/http/WifiPages.h"

#include <array>
#include <fstream>
#include <sstream>

#include "platform/foundation/HTMLText.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/PercentCodec.h"

namespace kestrin {

namespace {

constexpr std::array<std::string_view, 4> kImages = {"Background_Web", "KeyboardBackground", "download", "upload"};
constexpr std::size_t kMaxTemplateSize = 1 << 20;

std::string readTemplate(const char* name) {
    const auto path = platform::NSBundle::mainBundle().pathForResource(name, "html");
    if (!path) return {};
    std::ifstream in(*path, std::ios::binary);
    std::string text;
    // One byte more than the limit is requested, so a file of exactly 1 MiB passes while a longer
    // one fills the extra byte and is rejected below.
    text.resize(kMaxTemplateSize + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxTemplateSize) return {};
    return text;
}

void replaceAll(std::string& text, std::string_view placeholder, const std::string& value) {
    // The search resumes after the inserted value, so a value that contains its own placeholder is
    // not expanded again and the loop ends.
    for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
}

}  // namespace

std::string WifiPages::localized(const std::string& key) {
    return platform::NSBundle::mainBundle().localizedStringForKey(key, "", "Localizable");
}

std::string WifiPages::htmlEscaped(std::string_view text) { return platform::HTMLText::escaped(text); }

std::string WifiPages::scriptEscaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\'': out += "\\'"; break;
            // Written as an escape so that "</script>" inside a text cannot close the script
            // element; the script still reads it as "<".
            case '<': out += "\\x3C"; break;
            case '\n': out += "\\n"; break;
            default: out += c;
        }
    }
    return out;
}

std::string WifiPages::downloadPage(const std::optional<std::string>& lastBackupName) {
    std::string page = readTemplate(kDownloadTemplate);
    if (page.empty()) return page;
    std::string info;
    if (lastBackupName) {
        // The name is encoded twice for different uses: percent-encoded as a path segment of the
        // link, HTML-escaped as the visible text.
        info = "<a href=\"/" + std::string(kBackupFolder) + "/" + platform::PercentCodec::encode(*lastBackupName) +
               "\"><h3>\u2B07\uFE0E " + htmlEscaped(*lastBackupName) + "</h3></a>";
    }
    replaceAll(page, "[[FILE_INFO]]", info);
    replaceAll(page, "[[FILE_TITLE]]", htmlEscaped(localized("Kestrin")));
    replaceAll(page, "[[FILE_SUBTITLE]]", htmlEscaped(localized("Backup Service")));
    replaceAll(page, "[[HTML_TITLE]]", htmlEscaped(localized("Backup Service")));
    replaceAll(page, "[[FILE_EXTENSION_WARNING]]",
               scriptEscaped(localized("File must have .vqb* extension. Please try again.")));
    return page;
}

std::string WifiPages::uploadPage(const std::string& infoKey) {
    std::string page = readTemplate(kUploadTemplate);
    if (page.empty()) return page;
    replaceAll(page, "[[HTML_TITLE]]", htmlEscaped(localized("Backup Service")));
    replaceAll(page, "[[FILE_EXTENSION_WARNING]]",
               scriptEscaped(localized("File must have .vqb* extension. Please try again.")));
    // Here the placeholder sits in a script string, unlike on the download page, where the same
    // placeholder receives ready-made HTML.
    replaceAll(page, "[[FILE_INFO]]", scriptEscaped(localized(infoKey)));
    return page;
}

std::optional<std::filesystem::path> WifiPages::imageForPath(std::string_view path) {
    for (const auto name : kImages) {
        // The request path is only compared with the fixed names and never becomes part of a file
        // path, so no other bundle file can be reached through it.
        if (path == "/" + std::string(name) + ".png") {
            return platform::NSBundle::mainBundle().pathForResource(std::string(name), "png");
        }
    }
    return std::nullopt;
}

}  // namespace kestrin
