/*
 * Makes an immutable tracker sighting under shared ownership, passing the name and identifier on
 * by move rather than by copy.
 */
#include "auth/tracker/WithingsActivite.h"

namespace kestrin {

std::shared_ptr<const WithingsActivite> WithingsActivite::withingsActiviteWithName(std::string name,
                                                                                 platform::Bytes identifier, int rssi) {
    return std::make_shared<const WithingsActivite>(std::move(name), std::move(identifier), rssi);
}

}  // namespace kestrin
