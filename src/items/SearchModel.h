#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/Vault.h"

namespace kestrin {

// The recent searches of the open vault: most recent first, no duplicates.
// Each vault keeps its own file in the private documents folder
// ("search-F.data" for the real vault, "search-R.data" for the decoy one),
// encrypted with this device's data key. The vault is the one the model is
// made with (the app's when none is given). Main thread.
class SearchModel {
public:
    using Searches = std::vector<std::string>;

    static std::shared_ptr<SearchModel> searchModel(const std::shared_ptr<Vault>& vault = Vault::app()) {
        return std::make_shared<SearchModel>(vault);
    }
    // `vault` is never null.
    explicit SearchModel(std::shared_ptr<Vault> vault) : vault_(std::move(vault)) {}

    // The stored searches of the open vault, or the built-in default when
    // there are none (no file, an unreadable file or an empty list).
    Searches lastSearches() const;
    // A term longer than one character moves to the front and the list is
    // written; a shorter one changes nothing. Answers the list.
    Searches lastSearchesWithNewSearch(const std::string& term) const;
    // Removes every entry equal to the term and writes the list. Answers the list.
    Searches lastSearchesWithoutSearch(const std::string& term) const;

    // The file of the open vault; none when the private documents folder is missing.
    static std::optional<std::filesystem::path> searchFileURL(const Vault& vault = *Vault::app());
    static Searches defaultSearches();

private:
    bool write(const Searches& searches) const;

    std::shared_ptr<Vault> vault_;
};

}  // namespace kestrin
