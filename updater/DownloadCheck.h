#pragma once
// Whether a downloaded file may replace the program: all of it arrived, and it is a Windows
// program.  Anything else (a cut transfer, an error page served as the file) must leave the
// old program in place.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace k3 {

enum class DownloadVerdict { Complete, Incomplete, NotExecutable };

// The bytes of the file that the check reads (all of a smaller file).
inline constexpr std::size_t kExecutableHeadBytes = 4096;

// `announced`: the length the server gave before the download; `fileSize`: what the
// temporary file holds; `head`: its first bytes.
DownloadVerdict judgeDownload(std::int64_t announced, std::int64_t fileSize, std::string_view head);

// An MZ header leading to a PE header of an executable image (not a DLL) with an optional
// header of a 32- or 64-bit program, all within `head`.
bool isWindowsExecutable(std::string_view head);

}  // namespace k3
