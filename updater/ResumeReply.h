#pragma once
// How the server's reply to a download request continues the temporary file.  A resumed
// request asks for the rest with a Range header; a server that ignores it sends the whole
// file again, which then replaces what was there.
#include <cstdint>
#include <optional>
#include <string>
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

// What names the file a download started, from the ETag and Last-Modified headers of the reply
// that began it: a strong entity tag, else the date; "" when neither can (a weak tag alone).
// A resume sends it as If-Range, and a server whose file changed meanwhile sends the new one
// whole; without one a download cannot be resumed safely and starts over.
std::string resumeValidator(std::string_view etag, std::string_view lastModified);

// Whether a part (206) sent for a resume with `validator` is of that file: a server that
// ignored If-Range gives itself away with another tag or date.  A part that names neither
// is taken on the server's word.
bool isPartOfFile(std::string_view validator, std::string_view etag, std::string_view lastModified);

}  // namespace k3
