#pragma once
// Where the main window finds the data service's init script: the address the build names
// first (http or https), then a service on this machine.
#include <string>

namespace k3 {

// The build's K3_INIT_URL; by default "http://" + the service host + ":19300/appinit.php".
const std::string& primaryInitEndpoint();
// "http://127.0.0.1:19200/".
const std::string& fallbackInitEndpoint();

}  // namespace k3
