#include "extension/WebLoginMatching.h"

#include "common/NSString+extensionUtil.h"

namespace kestrin::extension {

std::optional<std::string> WebLoginMatching::rootDomain(const std::optional<std::string>& url) {
    if (!url || url->empty()) return std::nullopt;
    std::optional<std::string> root = extensionUtil::getRootDomainFromURLString(*url);
    if (!root || root->empty()) return std::nullopt;
    // A text without a host comes back unchanged: it names no site.
    if (*root == *url && url->find("://") != std::string::npos) return std::nullopt;
    if (root->find_first_of("/ \t\r\n?#@") != std::string::npos) return std::nullopt;
    return root;
}

void WebLoginMatching::splitByPage(const std::vector<ExtensionWebLogin>& logins,
                                   const std::optional<std::string>& pageURL, std::vector<std::size_t>& matching,
                                   std::vector<std::size_t>& others) {
    matching.clear();
    others.clear();
    const std::optional<std::string> page = rootDomain(pageURL);
    for (std::size_t index = 0; index < logins.size(); ++index) {
        if (page && rootDomain(logins[index].url) == page) {
            matching.push_back(index);
        } else {
            others.push_back(index);
        }
    }
}

}  // namespace kestrin::extension
