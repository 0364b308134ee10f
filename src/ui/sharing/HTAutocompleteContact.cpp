/*
 * Completes typed text from an address list held in memory. The first request finds no list,
 * starts load and returns nothing at once; fetchContacts reads the people off the main queue and
 * hands them back on it, where load stores the addresses. Later requests are answered directly
 * from that list.
 */
#include "ui/sharing/HTAutocompleteContact.h"

#include "platform/addressbook/ABAddressBook.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/log/DDLog.h"
#include "sharing/SharingMailAddresses.h"

namespace kestrin {

std::vector<std::string> HTAutocompleteContact::emailFromContacts(const std::vector<platform::ABRecord>& people) {
    std::vector<std::string> emails;
    for (const auto& person : people) emails.insert(emails.end(), person.emails.begin(), person.emails.end());
    return emails;
}

// For "x, bo" the term is "bo", and an address starting with "bob" gives its text from the second
// "b" on. An address equal to the term ends the search with an empty completion, even if a longer
// match follows.
std::string HTAutocompleteContact::completionForText(const std::vector<std::string>& emails, const std::string& text) {
    std::string term = SharingMailAddresses::trimmed(text);
    if (const auto comma = term.rfind(','); comma != std::string::npos)
        term = SharingMailAddresses::trimmed(term.substr(comma + 1));
    // Text ending in a comma leaves an empty term, which every address begins with, so the first
    // would be offered whole.
    if (term.empty()) return "";
    for (const auto& mail : emails)
        if (mail.size() >= term.size() && mail.compare(0, term.size(), term) == 0) return mail.substr(term.size());
    return "";
}

void HTAutocompleteContact::fetchContacts(std::function<void(const std::vector<platform::ABRecord>&)> success,
                                          std::function<void(const platform::Error&)> failure) {
    auto book = platform::ABAddressBook::create();
    // The answer comes on a worker thread: the files are read there, and the
    // callbacks run on the main queue.
    book->requestAccessWithCompletion([book, success = std::move(success), failure = std::move(failure)](
                                          bool granted, std::optional<platform::Error> error) {
        platform::Error readError;
        std::vector<platform::ABRecord> people;
        if (granted) people = book->copyArrayOfAllPeople(&readError);
        // Access alone is not enough: a nonzero code from the read also leads to failure.
        const bool read = granted && readError.code == 0;
        // An error from the access request takes precedence over the read error.
        platform::DispatchQueue::main()->async(
            [read, people = std::move(people), error = error.value_or(readError), success, failure] {
                if (read) {
                    if (success) success(people);
                } else if (failure) {
                    failure(error);
                }
            });
    });
}

void HTAutocompleteContact::load() {
    std::weak_ptr<HTAutocompleteContact> weak = shared_from_this();
    fetchContacts(
        [weak](const std::vector<platform::ABRecord>& people) {
            // An address book without addresses still sets the optional, so it counts as loaded
            // and is not read again.
            if (auto self = weak.lock()) self->emails_ = emailFromContacts(people);
        },
        [](const platform::Error& error) { DDLogError("ERROR {}", error.localizedDescription()); });
}

std::string HTAutocompleteContact::textFieldCompletionForPrefixIgnoreCase(platform::AutocompleteTextField&,
                                                                          const std::string& prefix, bool) {
    if (!emails_) {
        load();
        return "";
    }
    return completionForText(*emails_, prefix);
}

}  // namespace kestrin
