#pragma once
// The addresses of an init reply that came over https stay on https.  A service behind a TLS
// proxy sees plain HTTP and names itself "http://", and an http address there would send the
// draws, and fetch the update program that the updater runs, in the clear.
#include <string>
#include <string_view>

#include "data/service/InitConfig.h"

namespace k3 {

bool isHttpsAddress(std::string_view address);

// "http://host[:port]/..." as "https://host[:port]/...", an explicit port 80 becoming https's
// own; any other text unchanged.
std::string upgradedToHttps(std::string_view address);

// Every address of `config` upgraded.
void keepOnHttps(InitConfig& config);

}  // namespace k3
