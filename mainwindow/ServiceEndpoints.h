#pragma once
// Where the main window finds the data service's init script: the address the build names
// first (http or https), then a service on this machine.
#include <string>
#include <string_view>

namespace k3 {

// The build's K3_INIT_URL; by default "http://" + the service host + ":19300/appinit.php".
const std::string& primaryInitEndpoint();
// fallbackInitEndpointFor(primaryInitEndpoint()).
const std::string& fallbackInitEndpoint();
// "http://127.0.0.1:19200/", or "https://127.0.0.1:19200/" after an https address: a build
// that speaks https to its service never falls back to plain http.
std::string fallbackInitEndpointFor(std::string_view primary);

}  // namespace k3
