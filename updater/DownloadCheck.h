#pragma once
// Whether a downloaded file may replace the program: all of it arrived, it is a Windows
// program for the machine the program runs on, and the publisher signed it.  Anything else
// (a cut transfer, an error page served as the file, a 64-bit build offered to a 32-bit
// program, a file from someone else) must leave the old program in place.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace k3 {

enum class DownloadVerdict { Complete, Incomplete, NotExecutable, WrongMachine, BadSignature };

// The machine types of a program's file header.
inline constexpr std::uint16_t kMachineI386 = 0x014C;
inline constexpr std::uint16_t kMachineAmd64 = 0x8664;
inline constexpr std::uint16_t kMachineArm64 = 0xAA64;

// The bytes of the file that the check reads (all of a smaller file).
inline constexpr std::size_t kExecutableHeadBytes = 4096;

// `announced`: the length the server gave before the download; `fileSize`: what the
// temporary file holds; `head`: its first bytes; `machine`: the machine type of the program
// it replaces.  The signature is checked apart (ReleaseSignature).
DownloadVerdict judgeDownload(std::int64_t announced, std::int64_t fileSize, std::string_view head,
                              std::uint16_t machine);

// An MZ header leading to a PE header of an executable image (not a DLL) with an optional
// header of a 32- or 64-bit program, all within `head`.
bool isWindowsExecutable(std::string_view head);

// The machine type in the file header of a Windows program's `head`; 0 when it is none.
std::uint16_t machineOf(std::string_view head);

}  // namespace k3
