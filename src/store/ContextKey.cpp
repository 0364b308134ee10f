#include "store/ContextKey.h"

namespace kestrin {}  // namespace kestrin
