/*
 * Makes the shared flight on the first call and returns that same object from then on.
 */
#include "backup/ArchiveFolderFlight.h"

namespace kestrin {

SingleFlight& archiveFolderFlight() {
    static SingleFlight flight;
    return flight;
}

}  // namespace kestrin
