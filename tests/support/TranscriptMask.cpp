/*
 * Filters a transcript line by line, then masks what varies with regular expressions; the Dropbox
 * variant adds one more mask to the result.
 */
#include "tests/support/TranscriptMask.h"

#include <algorithm>
#include <regex>
#include <sstream>

namespace kestrin::test {

std::string maskDatesAndProgress(const std::string& text) {
    // "3/14/25" becomes "<date>", and "<progress 40%>" becomes "<progress>".
    static const std::regex date("[0-9]+/[0-9]+/[0-9]+");
    static const std::regex progress("<progress [0-9]+%>");
    return std::regex_replace(std::regex_replace(text, date, "<date>"), progress, "<progress>");
}

std::string maskTranscript(const std::string& text, std::initializer_list<std::string_view> racyCommands) {
    std::istringstream lines(text);
    std::string kept;
    bool masking = false;
    for (std::string line; std::getline(lines, line);) {
        // Dropped before the command check, so these lines neither start nor end masking.
        if (line.empty() || line.rfind("Sync : ", 0) == 0 || line == "Update sync hack timer") continue;
        if (line.rfind("> ", 0) == 0) {
            // The whole line has to match, "> " included. Masking lasts until the next command
            // line, and a command that is not listed switches it off.
            masking = std::find(racyCommands.begin(), racyCommands.end(), std::string_view(line)) != racyCommands.end();
            kept += line + "\n";
            if (masking) kept += "<screen while the container transfers>\n";
            continue;
        }
        if (!masking) kept += line + "\n";
    }
    return maskDatesAndProgress(kept);
}

std::string maskDropboxTranscript(const std::string& text, std::initializer_list<std::string_view> racyCommands) {
    static const std::regex account("Dropbox account \\([0-9]+\\)");
    return std::regex_replace(maskTranscript(text, racyCommands), account, "Dropbox account (<number>)");
}

}  // namespace kestrin::test
