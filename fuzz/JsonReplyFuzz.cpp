// The client's JSON reply reader alone: parse, read the members the client reads, and write
// back out; what it writes must read again to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "data/json/JsonArray.h"
#include "data/json/JsonDocument.h"
#include "data/json/ReplyDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  k3::ReplyDocument reply;
  if (reply.parse(text)) {
    k3::JsonKind kind = k3::JsonKind::kNone;
    const std::string member = reply.getMemberText("data", &kind);
    reply.errorCode();
    reply.message();
    const std::string written = reply.toText();
    k3::JsonDocument again;
    if (!again.parse(written) || again.toText() != written) std::abort();
    // A member set from what was read reads back the same.
    k3::JsonDocument copy;
    copy.clear();
    if (kind == k3::JsonKind::kString && copy.setMember("data", member) && copy.getMemberText("data") != member) {
      std::abort();
    }
    copy.setMemberValue("reply", reply);
    copy.toText();
  }
  // An array document parses with the document's own code, already run on this text above;
  // what is left to check is appending to it and reading it back.
  k3::JsonArray params;
  params.clear();
  params.append(text);
  params.append(text, k3::JsonKind::kInt64);
  params.append(text, k3::JsonKind::kDouble);
  const std::string array = params.toText();
  k3::JsonArray back;
  if (!back.parse(array) || back.toText() != array) std::abort();
  return 0;
}
