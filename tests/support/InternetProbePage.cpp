/*
 * Serves one small page from a loopback server and stores its address in a device folder's
 * settings. The server starts in the constructor, so its port is known before pointDeviceAt builds
 * the address from it.
 */
#include "tests/support/InternetProbePage.h"

#include <iostream>

#include "platform/foundation/DeviceFolder.h"
#include "platform/foundation/NSUserDefaults.h"

namespace kestrin::test {

namespace {
constexpr const char* kProbeURLKey = "KestrinInternetProbeURL";
}  // namespace

InternetProbePage::InternetProbePage(Answer answer)
    : server_([answer](const LocalHTTPServer::Request& request) {
          LocalHTTPServer::Response response;
          // Answer::Nothing still gives status 200 for "/probe"; only the body stays empty.
          response.status = request.path == "/probe" ? 200 : 404;
          if (answer == Answer::Page) response.body = "ok";
          return response;
      }) {}

bool InternetProbePage::pointDeviceAt(const std::filesystem::path& home) const {
    platform::DeviceFolder::setHome(home);
    platform::NSUserDefaults::resetSharedInstances();
    // Asked for only after the home is set, so that the key goes into that folder's settings.
    auto defaults = platform::NSUserDefaults::standardUserDefaults();
    defaults->setObject(platform::Value(server_.url("/probe")), kProbeURLKey);
    const bool saved = defaults->synchronize();
    platform::NSUserDefaults::resetSharedInstances();
    if (!saved) std::cerr << "the settings of " << home << " could not be written\n";
    return saved;
}

}  // namespace kestrin::test
