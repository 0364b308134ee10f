/*
 * Maps an alignment number to a fixed name through one switch; negative numbers and those above 4
 * share the default.
 */
#include "media/iOSMacFileRepresentation.h"

std::string iOSMacFileRepresentation::alignementFromUIAlignement(long alignment) {
    switch (alignment) {
        case 0: return "AlignmentLeft";
        case 1: return "AlignmentCenter";
        case 2: return "AlignmentRight";
        case 3: return "AlignmentJustified";
        case 4: return "AlignmentNatural";
        default: return "NotSupported";
    }
}
