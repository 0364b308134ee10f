#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/addressbook/ABRecord.h"
#include "platform/foundation/Error.h"

namespace platform {

enum class ABAuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

// The address book of the simulated device: the vCard files ("*.vcf") of
// "Contacts" in the device folder, read in file-name order, the people of a
// file in their order. Whether the app may read it is a device setting,
// "contacts.plist" in the device folder: key "status" (authorized when absent)
// and key "answer", what the user answers to a request (YES when absent).
// Any thread.
class ABAddressBook {
public:
    static constexpr const char* kErrorDomain = "ABAddressBookErrorDomain";
    // The user denied (or a policy restricts) the access.
    static constexpr long kErrorAccessDenied = 1;
    // The files read at most (the first in name order).
    static constexpr std::size_t kMaxFiles = 1000;

    static std::filesystem::path folder();
    static ABAuthorizationStatus authorizationStatus();
    // Writes the status and the answer to the next request (tests, the terminal).
    static bool setAuthorizationStatus(ABAuthorizationStatus status, bool answerToRequest = true);

    // A reference to the address book (ABAddressBookCreateWithOptions).
    static std::shared_ptr<ABAddressBook> create();

    // Asks the user when the status is not determined (the answer is stored);
    // the completion runs once, on a worker thread, with whether access is
    // granted and, when it is not, the error.
    void requestAccessWithCompletion(std::function<void(bool granted, std::optional<Error> error)> completion);
    // Every person of the address book; none, with the error, without access.
    // Files that cannot be read or hold damaged cards are logged and skipped:
    // the people that could be read are returned.
    std::vector<ABRecord> copyArrayOfAllPeople(Error* error = nullptr) const;
    // Every person, whatever the app's access: what the system's own people
    // picker shows, which runs with the system's rights.
    static std::vector<ABRecord> readAllPeople();
};

}  // namespace platform
