// Address-book files as another app or the user leaves them: the people and
// addresses read from any text. Never a crash, never past the bounds.
#include <cstdlib>

#include "FuzzInput.h"
#include "platform/addressbook/VCardParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto result = platform::VCardParser::parse(kestrin::fuzz::textOf(data, size));
    if (result.people.size() > platform::VCardParser::kMaxPeople) std::abort();
    for (const auto& person : result.people)
        if (person.emails.size() > platform::VCardParser::kMaxEmailsPerPerson) std::abort();
    return 0;
}
