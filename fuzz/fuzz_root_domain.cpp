// Site texts as a web page hands them over (a URL, a bare host, anything):
// the root domain that saved web logins are matched by. Never a crash.
#include "FuzzInput.h"
#include "common/NSString+extensionUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)extensionUtil::getRootDomainFromURLString(kestrin::fuzz::textOf(data, size));
    return 0;
}
