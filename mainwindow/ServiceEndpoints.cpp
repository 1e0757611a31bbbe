#include "mainwindow/ServiceEndpoints.h"

#ifndef K3_SERVICE_HOST
#error "K3_SERVICE_HOST names the data service's host; the build sets it"
#endif

namespace k3 {

const std::string& primaryInitEndpoint() {
  static const std::string endpoint = std::string("http://") + K3_SERVICE_HOST + ":19300/appinit.php";
  return endpoint;
}

const std::string& fallbackInitEndpoint() {
  static const std::string endpoint = "http://127.0.0.1:19200/";
  return endpoint;
}

}  // namespace k3
