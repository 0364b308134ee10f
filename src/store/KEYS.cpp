#include "store/KEYS.h"

namespace kestrin {}  // namespace kestrin
