#pragma once
// How the server's reply to a download request continues the temporary file.  A resumed
// request asks for the rest with a Range header; a server that ignores it sends the whole
// file again, which then replaces what was there.
#include <cstdint>
#include <optional>
#include <string_view>

namespace k3 {

enum class ReplyUse {
  Append,         // the rest of the file from what the temporary file holds
  Restart,        // the whole file: start the temporary file over
  LengthChanged,  // the whole file, but not of the length announced before: it changed
  Unusable,       // an error status, or a part that does not fit
};

// `have`: the bytes the temporary file holds (the Range asked from there when > 0);
// `total`: the length announced before the download.
ReplyUse useOfReply(std::int64_t have, std::int64_t total, int status, std::optional<std::int64_t> contentLength,
                    std::string_view contentRange);

}  // namespace k3
