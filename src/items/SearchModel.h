#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrin {

// The recent searches of the open vault: most recent first, no duplicates.
// Each vault keeps its own file in the private documents folder
// ("search-F.data" for the real vault, "search-R.data" for the decoy one),
// encrypted with this device's data key. Main thread.
class SearchModel {
public:
    using Searches = std::vector<std::string>;

    static std::shared_ptr<SearchModel> searchModel() { return std::make_shared<SearchModel>(); }

    // The stored searches of the open vault, or the built-in default when
    // there are none (no file, an unreadable file or an empty list).
    Searches lastSearches() const;
    // A term longer than one character moves to the front and the list is
    // written; a shorter one changes nothing. Answers the list.
    Searches lastSearchesWithNewSearch(const std::string& term) const;
    // Removes every entry equal to the term and writes the list. Answers the list.
    Searches lastSearchesWithoutSearch(const std::string& term) const;

    // The file of the open vault; none when the private documents folder is missing.
    static std::optional<std::filesystem::path> searchFileURL();
    static Searches defaultSearches();

private:
    static bool write(const Searches& searches);
};

}  // namespace kestrin
