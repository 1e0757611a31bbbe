#pragma once
// Where the main window finds the data service's init script: the service's host first,
// then a service on this machine.
#include <string>

namespace k3 {

// "http://" + the service host of the build + ":19300/appinit.php".
const std::string& primaryInitEndpoint();
// "http://127.0.0.1:19200/".
const std::string& fallbackInitEndpoint();

}  // namespace k3
