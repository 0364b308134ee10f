#include "media/DocumentText.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace kestrin {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

}  // namespace

std::string DocumentText::textOfHTML(const std::string& html) {
    std::string out;
    out.reserve(html.size());
    const std::string low = lower(html);
    size_t i = 0;
    while (i < html.size()) {
        if (html[i] != '<') {
            if (html[i] == '&') {
                static const std::pair<const char*, const char*> entities[] = {
                    {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}};
                bool decoded = false;
                for (const auto& [name, text] : entities) {
                    const size_t n = std::char_traits<char>::length(name);
                    if (low.compare(i, n, name) == 0) {
                        out += text;
                        i += n;
                        decoded = true;
                        break;
                    }
                }
                if (decoded) continue;
            }
            out += html[i++];
            continue;
        }
        // A script or a style is dropped whole, up to its closing tag.
        bool skipped = false;
        for (const char* block : {"script", "style"}) {
            const std::string open = std::string("<") + block;
            if (low.compare(i, open.size(), open) == 0) {
                const size_t end = low.find(std::string("</") + block, i);
                const size_t close = end == std::string::npos ? std::string::npos : low.find('>', end);
                i = close == std::string::npos ? html.size() : close + 1;
                skipped = true;
                break;
            }
        }
        if (skipped) continue;
        const size_t close = html.find('>', i);
        const std::string tag = low.substr(i, std::min<size_t>(4, html.size() - i));
        if (tag.rfind("<br", 0) == 0 || tag.rfind("<p", 0) == 0 || tag.rfind("</p", 0) == 0 ||
            tag.rfind("<li", 0) == 0 || tag.rfind("<div", 0) == 0 || tag.rfind("<h", 0) == 0) {
            out += '\n';
        }
        i = close == std::string::npos ? html.size() : close + 1;
    }
    // Folds runs of blanks and of empty lines.
    std::string folded;
    folded.reserve(out.size());
    for (char c : out) {
        if (c == '\r' || c == '\t') c = ' ';
        if (c == ' ' && (folded.empty() || folded.back() == ' ' || folded.back() == '\n')) continue;
        if (c == '\n') {
            while (!folded.empty() && folded.back() == ' ') folded.pop_back();
            if (folded.empty() || (folded.size() >= 2 && folded[folded.size() - 1] == '\n' &&
                                   folded[folded.size() - 2] == '\n')) {
                continue;
            }
        }
        folded += c;
    }
    while (!folded.empty() && (folded.back() == ' ' || folded.back() == '\n')) folded.pop_back();
    return folded;
}

}  // namespace kestrin
