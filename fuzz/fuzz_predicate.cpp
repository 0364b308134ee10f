// Predicate formats ("categoryId==%@"): parsed with a few arguments of each
// kind, never a crash; what parses is also turned into a predicate.
#include "FuzzInput.h"
#include "platform/foundation/Error.h"
#include "platform/coredata/NSPredicate.h"
#include "platform/coredata/PredicateParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string format = kestrin::fuzz::textOf(data, size);
    const std::vector<platform::NSPredicateArgument> arguments{
        platform::NSPredicateArgument(std::string("text")), platform::NSPredicateArgument(42),
        platform::NSPredicateArgument(std::vector<std::string>{"a", "b"})};
    for (size_t count = 0; count <= arguments.size(); ++count) {
        platform::Error error;
        const std::vector<platform::NSPredicateArgument> some(arguments.begin(),
                                                              arguments.begin() + static_cast<long>(count));
        (void)platform::PredicateParser::parse(format, some, &error);
    }
    return 0;
}
