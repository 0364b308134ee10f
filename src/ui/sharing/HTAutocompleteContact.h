#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/addressbook/ABRecord.h"
#include "platform/foundation/Error.h"
#include "platform/uikit/AutocompleteDataSource.h"

namespace kestrin {

// Completes recipients' addresses from the address book. The addresses are
// read at the first completion request and kept for the life of the app;
// until a read succeeds (access refused) each request starts a new read and
// offers nothing. Completion takes the last comma-separated piece, trimmed,
// and offers the rest of the first address, in address-book order, that
// begins with it (letter case as written). Main thread.
class HTAutocompleteContact : public platform::AutocompleteDataSource,
                              public std::enable_shared_from_this<HTAutocompleteContact> {
public:
    // Every address of the people, person after person, duplicates kept.
    static std::vector<std::string> emailFromContacts(const std::vector<platform::ABRecord>& people);
    // The completion of `text` among `emails` ("" for none).
    static std::string completionForText(const std::vector<std::string>& emails, const std::string& text);

    // Asks for access and reads the people; exactly one callback runs later, on the main queue.
    void fetchContacts(std::function<void(const std::vector<platform::ABRecord>&)> success,
                       std::function<void(const platform::Error&)> failure);

    std::string textFieldCompletionForPrefixIgnoreCase(platform::AutocompleteTextField& field,
                                                       const std::string& prefix, bool ignoreCase) override;

    const std::optional<std::vector<std::string>>& emails() const { return emails_; }

private:
    void load();

    std::optional<std::vector<std::string>> emails_;
};

}  // namespace kestrin
