// The updater's checks of what the download server sends, called directly: the
// Content-Length header, how a reply continues the temporary file (status, Content-Length,
// Content-Range), the validator a resume names its file by (ETag, Last-Modified), and the
// executable header and machine checks with the download verdict.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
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

  // Sent back as If-Range: one header line, and it names the file it came from.
  const std::string validator = k3::resumeValidator(text.substr(0, text.size() / 2), text.substr(text.size() / 2));
  if (!k3::isHttpFieldValue(validator)) std::abort();
  if (!validator.empty() && !k3::isPartOfFile(validator, validator, validator)) std::abort();

  const bool executable = k3::isWindowsExecutable(text);
  const k3::DownloadVerdict verdict =
      k3::judgeDownload(total, static_cast<std::int64_t>(text.size()), text, k3::kMachineI386);
  if (verdict == k3::DownloadVerdict::Complete && (!executable || k3::machineOf(text) != k3::kMachineI386)) {
    std::abort();
  }
  return 0;
}
