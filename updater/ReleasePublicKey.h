#pragma once
// The public key of the publisher's release signatures, chosen when the program is built
// (K3_RELEASE_PUBLIC_KEY).
#include "platform/ReleaseCrypto.h"

namespace k3 {

const EcP256PublicKey& releasePublicKey();

}  // namespace k3
