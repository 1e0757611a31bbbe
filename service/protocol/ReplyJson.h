#pragma once
// JSON text of the protocol's replies, written straight into the reply instead of through a
// JSON document: the bytes are the ones the service has always sent (a JSON library's
// compact form, UTF-8 kept as it is, invalid UTF-8 replaced by U+FFFD).
#include <string>
#include <string_view>

namespace k3::drawd {

// `text` as a JSON string, quotes included: '"', '\\' and control characters escaped (the
// short escapes where JSON has them, \u00xx otherwise), everything else as it is.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace k3::drawd
