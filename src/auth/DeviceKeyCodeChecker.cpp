/*
 * Tests a code by deriving the record's data key with it and then dropping the key; a missing
 * record or an empty key means wrong.
 */
#include "auth/DeviceKeyCodeChecker.h"

#include "store/ContextKey+FileRepresentation.h"
#include "store/ContextKey.h"

namespace kestrin {

LoginCodeChecker::Verdict DeviceKeyCodeChecker::checkCode(const std::string& code) {
    if (!key_ || code.empty()) return Verdict::Wrong;
    auto dataKey = FileRepresentation::dataKeyWithPassword(*key_, code, passwordType_);
    return dataKey && !dataKey->empty() ? Verdict::Good : Verdict::Wrong;
}

}  // namespace kestrin
