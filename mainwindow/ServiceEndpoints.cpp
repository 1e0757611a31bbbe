/*
 * Resolves the two init addresses once each, on first use, into function-local statics. The
 * fallback is derived from the primary so it keeps its scheme.
 */
#include "mainwindow/ServiceEndpoints.h"

#include "data/service/SecureInitAddresses.h"

#ifndef K3_INIT_URL
#error "K3_INIT_URL is the address of the data service's init script; the build sets it"
#endif

namespace k3 {

const std::string& primaryInitEndpoint() {
  static const std::string endpoint = K3_INIT_URL;
  return endpoint;
}

const std::string& fallbackInitEndpoint() {
  // Built from the primary, so both share http or https.
  static const std::string endpoint = fallbackInitEndpointFor(primaryInitEndpoint());
  return endpoint;
}

std::string fallbackInitEndpointFor(std::string_view primary) {
  return isHttpsAddress(primary) ? "https://127.0.0.1:19200/" : "http://127.0.0.1:19200/";
}

}  // namespace k3
