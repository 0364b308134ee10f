// Field values as other devices and backups hand them over, read by the item
// detail's call, mail and browse buttons. Never a crash; a call request is
// only "telprompt://" and an optional "+" followed by digits.
#include <cctype>
#include <cstdlib>

#include "FuzzInput.h"
#include "ui/edit/ReadValueActionPolicy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using kestrin::ReadValueActionPolicy;
    const std::string value = kestrin::fuzz::textOf(data, size);
    for (auto kind : {ReadValueActionPolicy::FieldKind::PhoneNumber, ReadValueActionPolicy::FieldKind::Email,
                      ReadValueActionPolicy::FieldKind::URL})
        (void)ReadValueActionPolicy::modeFor(kind, value);
    if (const auto url = ReadValueActionPolicy::callURL(value)) {
        const std::string number = url->substr(std::string(ReadValueActionPolicy::kCallScheme).size());
        for (size_t i = 0; i < number.size(); ++i)
            if (!(std::isdigit(static_cast<unsigned char>(number[i])) || (i == 0 && number[i] == '+'))) std::abort();
    }
    return 0;
}
