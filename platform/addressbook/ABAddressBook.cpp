/*
 * Serves the people held in the device's contact files, behind an access setting kept in a
 * property list. Nothing is cached: each call reads the setting or the files again, so a change on
 * disk shows at the next call. An access request turns an undetermined status into a stored one,
 * and copyArrayOfAllPeople checks that status before it hands over to readAllPeople, which makes
 * no check itself. The text of each file goes through VCardParser, and the people found are joined
 * into one list.
 */
#include "platform/addressbook/ABAddressBook.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/addressbook/VCardParser.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"
#include "platform/log/DDLog.h"

namespace platform {
namespace {

std::filesystem::path settingsFile() { return DeviceFolder::home() / "contacts.plist"; }

// A missing, unreadable or non-dictionary file gives an empty dictionary, so callers can look up
// and set keys without checking.
Value storedSettings() {
    auto stored = PropertyList::readFile(settingsFile());
    if (!stored || !stored->dictionary()) return Value(Value::Dictionary{});
    return *stored;
}

Error accessDenied() {
    return Error::withDescription(ABAddressBook::kErrorDomain, ABAddressBook::kErrorAccessDenied,
                                  "The access to the contacts is denied.");
}

bool isVCardFile(const std::filesystem::directory_entry& entry) {
    std::error_code ec;
    if (!entry.is_regular_file(ec)) return false;
    auto extension = entry.path().extension().string();
    // Lower-cased so that "A.VCF" counts too; the unsigned char parameter keeps tolower from
    // getting a negative value.
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    return extension == ".vcf";
}

// At most the parser's bound of the file's bytes; nothing when it cannot be read.
std::optional<std::string> readBounded(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(VCardParser::kMaxTextBytes, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets eof and fail but not bad, so only bad means a read
    // error. A 300-byte file leaves gcount at 300, and the text is cut to that.
    if (in.bad()) return std::nullopt;
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

}  // namespace

std::filesystem::path ABAddressBook::folder() { return DeviceFolder::home() / "Contacts"; }

ABAuthorizationStatus ABAddressBook::authorizationStatus() {
    const auto status = storedSettings()["status"].integerOr(3);
    // A number outside 0 to 3 is read as Authorized, like a missing one, so the cast never yields
    // a value the enum lacks.
    return status >= 0 && status <= 3 ? static_cast<ABAuthorizationStatus>(status) : ABAuthorizationStatus::Authorized;
}

bool ABAddressBook::setAuthorizationStatus(ABAuthorizationStatus status, bool answerToRequest) {
    auto settings = storedSettings();
    settings.set("status", static_cast<int64_t>(status));
    settings.set("answer", answerToRequest);
    return PropertyList::writeFile(settings, settingsFile(), PropertyList::Format::XML);
}

std::shared_ptr<ABAddressBook> ABAddressBook::create() { return std::make_shared<ABAddressBook>(); }

void ABAddressBook::requestAccessWithCompletion(
    std::function<void(bool granted, std::optional<Error> error)> completion) {
    auto status = authorizationStatus();
    if (status == ABAuthorizationStatus::NotDetermined) {
        auto settings = storedSettings();
        status = settings["answer"].boolOr(true) ? ABAuthorizationStatus::Authorized : ABAuthorizationStatus::Denied;
        settings.set("status", static_cast<int64_t>(status));
        PropertyList::writeFile(settings, settingsFile(), PropertyList::Format::XML);
    }
    // Checked only after the answer is stored, so a call without a completion still settles the
    // status.
    if (!completion) return;
    const bool granted = status == ABAuthorizationStatus::Authorized;
    DispatchQueue::global(DispatchPriority::Default)->async([completion = std::move(completion), granted] {
        completion(granted, granted ? std::nullopt : std::optional<Error>(accessDenied()));
    });
}

std::vector<ABRecord> ABAddressBook::copyArrayOfAllPeople(Error* error) const {
    if (authorizationStatus() != ABAuthorizationStatus::Authorized) {
        if (error) *error = accessDenied();
        return {};
    }
    return readAllPeople();
}

std::vector<ABRecord> ABAddressBook::readAllPeople() {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder(), ec), end; !ec && it != end; it.increment(ec))
        if (isVCardFile(*it)) files.push_back(it->path());
    // Directory order is unspecified, so the sort must come before the cut: it decides which files
    // are kept and the order of the people.
    std::sort(files.begin(), files.end());
    if (files.size() > kMaxFiles) files.resize(kMaxFiles);
    std::vector<ABRecord> people;
    for (const auto& file : files) {
        const auto text = readBounded(file);
        if (!text) {
            DDLogWarn("Contacts: {} cannot be read", file.filename().string());
            continue;
        }
        auto parsed = VCardParser::parse(*text);
        if (parsed.skippedBlocks > 0)
            DDLogWarn("Contacts: {} damaged cards left out of {}", parsed.skippedBlocks, file.filename().string());
        std::move(parsed.people.begin(), parsed.people.end(), std::back_inserter(people));
    }
    return people;
}

}  // namespace platform
