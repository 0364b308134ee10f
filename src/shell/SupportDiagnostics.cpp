#include "shell/SupportDiagnostics.h"

namespace kestrin {

void SupportDiagnostics::gather(Variant, const std::string&, std::function<void(SupportDiagnostics)>) {}

}  // namespace kestrin
