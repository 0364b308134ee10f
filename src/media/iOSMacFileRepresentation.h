#pragma once

#include <string>

// Names under which a field view's layout is described. Stateless; any thread.
class iOSMacFileRepresentation {
public:
    // The name of a text alignment value (0 left to 4 natural):
    // "AlignmentLeft", "AlignmentCenter", "AlignmentRight",
    // "AlignmentJustified", "AlignmentNatural"; "NotSupported" for any other.
    static std::string alignementFromUIAlignement(long alignment);
};
