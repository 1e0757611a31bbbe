#pragma once
// The server secret behind the call keys.  Instances behind one load balancer share it
// through a file; the first to start writes it, readable by its owner only.
#include <string>

namespace k3::drawd {

inline constexpr std::size_t kKeySecretBytes = 32;

// 32 bytes from the system's random source, as 64 hexadecimal digits.
std::string makeKeySecret();

// Reads the secret of `path`, writing a fresh one first (mode 0600) when the file is missing.
// `created` tells which happened; `warning` is set when others may read the file.  False
// with `error` set when the file cannot be read or written or holds too short a secret.
bool loadOrCreateKeySecret(const std::string& path, std::string& secret, bool& created, std::string& warning,
                           std::string& error);

}  // namespace k3::drawd
