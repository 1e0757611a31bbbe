/*
 * Judges a downloaded file by its size and its first bytes. The size must equal the announced
 * length. The head must hold an MZ header pointing to a PE header of an executable image that is
 * not a DLL, with a 32- or 64-bit optional header. The machine type in that header must equal the
 * running program's. Every field is bounds-checked before it is read, so a short head gives false.
 */
#include "updater/DownloadCheck.h"

namespace k3 {
namespace {

constexpr std::size_t kPeOffsetField = 0x3C;
constexpr std::size_t kCoffHeaderBytes = 20;
constexpr std::uint16_t kExecutableImage = 0x0002;
constexpr std::uint16_t kDynamicLibrary = 0x2000;
constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;

// Builds the value from `size` bytes, the last one first, so bytes 80 00 00 00 give 0x80; the
// caller must have checked that they lie within `bytes`.
std::uint32_t littleEndian(std::string_view bytes, std::size_t at, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = size; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

}  // namespace

bool isWindowsExecutable(std::string_view head) {
  // The PE header's offset sits in the four bytes at 0x3C, so at least 0x40 bytes are needed.
  if (head.size() < kPeOffsetField + 4 || head.substr(0, 2) != "MZ") return false;
  const std::size_t pe = littleEndian(head, kPeOffsetField, 4);
  // Signature, file header, and the optional header's magic.
  if (pe < kPeOffsetField + 4 || pe > head.size() || head.size() - pe < 4 + kCoffHeaderBytes + 2) return false;
  if (head.substr(pe, 4) != std::string_view("PE\0\0", 4)) return false;
  // The file header follows the four-byte signature: machine at offset 0, optional header size at
  // 16, characteristics at 18, and the optional header's magic right after the 20 header bytes.
  // The check above keeps pe + 26 within head, which covers all of these.
  const std::size_t coff = pe + 4;
  const auto optionalHeaderSize = littleEndian(head, coff + 16, 2);
  const auto characteristics = static_cast<std::uint16_t>(littleEndian(head, coff + 18, 2));
  const auto magic = littleEndian(head, coff + kCoffHeaderBytes, 2);
  return optionalHeaderSize >= 2 && (characteristics & kExecutableImage) != 0 &&
         (characteristics & kDynamicLibrary) == 0 && (magic == kPe32Magic || magic == kPe32PlusMagic);
}

std::uint16_t machineOf(std::string_view head) {
  if (!isWindowsExecutable(head)) return 0;
  // The machine field is the first two bytes after the signature; the PE offset is read again
  // because isWindowsExecutable returns only a bool.
  return static_cast<std::uint16_t>(littleEndian(head, littleEndian(head, kPeOffsetField, 4) + 4, 2));
}

DownloadVerdict judgeDownload(std::int64_t announced, std::int64_t fileSize, std::string_view head,
                              std::uint16_t machine) {
  // A zero or negative announced length counts as unknown; it and any size mismatch, e.g. 921600
  // announced against 900000 written, give Incomplete before the head is looked at.
  if (announced <= 0 || fileSize != announced) return DownloadVerdict::Incomplete;
  if (!isWindowsExecutable(head)) return DownloadVerdict::NotExecutable;
  // A 64-bit program does not start on the 32-bit Windows a 32-bit program may run on.
  return machineOf(head) == machine ? DownloadVerdict::Complete : DownloadVerdict::WrongMachine;
}

}  // namespace k3
