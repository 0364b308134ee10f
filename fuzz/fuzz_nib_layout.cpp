// Layout descriptions of card templates (JSON): read and checked, never a crash.
#include "FuzzInput.h"
#include "platform/foundation/Error.h"
#include "platform/uikit/NibLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::Error error;
    (void)platform::NibLayout::layoutWithJSON(kestrin::fuzz::textOf(data, size), "fuzz.json", nullptr, &error);
    return 0;
}
