#pragma once
// The two cipher layers of the data-service protocol, both directions, so that the client
// and the service cannot drift apart.  All cipher texts travel as upper-case hex.  Each
// direction runs both layers in one pass, byte by byte, without the middle text.
#include <optional>
#include <string>
#include <string_view>

#include "data/protocol/Rc4.h"

namespace k3 {

// Handshake: the call key enciphered under the built-in key, and back.
std::string encipherCallKey(std::string_view callKey);
void appendEncipheredCallKey(std::string& out, std::string_view callKey);
std::string decipherCallKey(std::string_view hex);

// Request: inner layer under the built-in key, outer layer under the call key.
std::string encryptRequest(std::string_view text, std::string_view callKey);
// The request text, or nothing when the hex or the inner layer is malformed (a wrong call
// key shows up here: the outer layer does not give hexadecimal text, almost always within
// the first bytes, where deciphering stops).
std::optional<std::string> decryptRequest(std::string_view hex, std::string_view callKey);
std::optional<std::string> decryptRequest(std::string_view hex, const Rc4Key& callKey);

// Whether the call key can be the request's, from its first bytes alone: a wrong key almost
// never gives hexadecimal text there.  Lets the service try many keys cheaply.
bool requestFitsKey(std::string_view hex, std::string_view callKey);

// Reply data: inner layer under the reply key of the call's random number, outer layer
// under the built-in key.  The bytes are the reply's own (UTF-8).
std::string encryptReplyData(std::string_view bytes, long long rand);
void appendEncryptedReplyData(std::string& out, std::string_view bytes, long long rand);
std::string decryptReplyData(std::string_view hex, long long rand);

}  // namespace k3
