// The updater's checks of what the download server sends, called directly: the
// Content-Length header, how a reply continues the temporary file (status, Content-Length,
// Content-Range) and the executable header check with the download verdict.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/HttpText.h"
#include "updater/DownloadCheck.h"
#include "updater/ResumeReply.h"

namespace {

std::int64_t readInt64(const std::uint8_t* data) {
  std::int64_t value = 0;
  std::memcpy(&value, data, sizeof value);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // have, total and status first, then the text for all three checks.
  constexpr std::size_t kHead = 8 + 8 + 2;
  if (size < kHead) return 0;
  const std::int64_t have = readInt64(data);
  const std::int64_t total = readInt64(data + 8);
  const int status = data[16] | data[17] << 8;
  const std::string_view text(reinterpret_cast<const char*>(data) + kHead, size - kHead);

  const std::optional<std::int64_t> length = k3::parseContentLength(text);
  if (length && *length < 0) std::abort();
  const k3::ReplyUse use = k3::useOfReply(have, total, status, length, text);
  if (use == k3::ReplyUse::Append && (have <= 0 || have >= total || status != 206)) std::abort();

  const bool executable = k3::isWindowsExecutable(text);
  const k3::DownloadVerdict verdict = k3::judgeDownload(total, static_cast<std::int64_t>(text.size()), text);
  if (verdict == k3::DownloadVerdict::Complete && !executable) std::abort();
  return 0;
}
