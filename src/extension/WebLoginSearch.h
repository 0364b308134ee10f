#pragma once

#include <string>
#include <vector>

#include "extension/ExtensionWebLogin.h"

namespace kestrin::extension {

// The search of the web-login list over the logins' decrypted login, address
// and title. The text is split at every tab and Unicode space separator (not
// at line breaks); empty words match nothing. Each word adds one for each of
// the three values that contains it, both sides case-folded. Logins that
// score are listed best first; equal scores keep the logins' order.
class WebLoginSearch {
public:
    static std::vector<std::string> words(const std::string& text);
    static int score(const ExtensionWebLogin& login, const std::vector<std::string>& foldedWords);
    // Indexes into `logins` of the logins that score, best first.
    static std::vector<std::size_t> search(const std::vector<ExtensionWebLogin>& logins, const std::string& text);
};

}  // namespace kestrin::extension
