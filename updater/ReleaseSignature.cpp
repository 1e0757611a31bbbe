/*
 * Writes, reads and checks the five-line release signature file. statementText builds the exact
 * four lines that are signed, and signatureFileText adds the signature line. readReleaseSignature
 * rejects any deviation in line count, first line, field names, digits or hexadecimal lengths.
 * isGenuineRelease compares the statement with the downloaded file, then verifies the signature
 * over statementText rebuilt from the parsed fields, so the bytes verified are the canonical text
 * and not the text as received.
 */
#include "updater/ReleaseSignature.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace k3 {
namespace {

// Also the first line of every signed statement; changing it changes what every signature covers.
constexpr std::string_view kFirstLine = "k3-release-signature 1";
constexpr std::size_t kMaxVersionLength = 32;
// Fifteen digits stay below the largest int64 value, so from_chars cannot overflow here.
constexpr std::size_t kMaxLengthDigits = 15;

// The value of one hexadecimal digit in either case; -1 for any other character.
int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The lines of `text`, each without its LF or CR LF; nullopt when the last one has no end.
std::optional<std::vector<std::string_view>> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Text that does not end in a line end is refused whole; empty text gives zero lines.
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = text.substr(0, end);
    // Only one CR before the LF is dropped.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The value of "NAME value"; nullopt for another name.
std::optional<std::string_view> valueOf(std::string_view line, std::string_view name) {
  // Requires the name, one space and at least one character: "length 921600" gives "921600", while
  // "length " or "lengths 5" gives nullopt.
  if (line.size() <= name.size() + 1 || line.substr(0, name.size()) != name || line[name.size()] != ' ') {
    return std::nullopt;
  }
  return line.substr(name.size() + 1);
}

std::optional<std::int64_t> lengthOf(std::string_view text) {
  // Leading zeros are refused, so each length has one spelling: "0" passes, "0921600" does not.
  if (text.empty() || text.size() > kMaxLengthDigits || (text.size() > 1 && text.front() == '0') ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string hexOf(const std::uint8_t* bytes, std::size_t size) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * size);
  for (std::size_t i = 0; i < size; ++i) {
    // High half first: byte 0xA7 gives "a7".
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 0xF];
  }
  return hex;
}

bool readHex(std::string_view hex, std::uint8_t* bytes, std::size_t size) {
  if (hex.size() != 2 * size) return false;
  for (std::size_t i = 0; i < size; ++i) {
    const int high = digitValue(hex[2 * i]);
    const int low = digitValue(hex[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    // On a false return, the bytes before the bad digit have already been written.
    bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return true;
}

bool isStatementVersion(std::string_view version) {
  // Printable ASCII above the space; a blank would break the "version value" line.
  return !version.empty() && version.size() <= kMaxVersionLength &&
         std::all_of(version.begin(), version.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

std::string statementText(const ReleaseStatement& statement) {
  return std::string(kFirstLine) + "\nversion " + statement.version + "\nlength " + std::to_string(statement.length) +
         "\nsha256 " + hexOf(statement.sha256.data(), statement.sha256.size()) + "\n";
}

std::string signatureFileText(const ReleaseSignature& signature) {
  return statementText(signature.statement) + "ecdsa-p256 " +
         hexOf(signature.signature.data(), signature.signature.size()) + "\n";
}

std::optional<ReleaseSignature> readReleaseSignature(std::string_view text) {
  // Checked first, so an oversized reply is not split into lines.
  if (text.size() > kMaxSignatureFileBytes) return std::nullopt;
  const auto lines = linesOf(text);
  // Exactly five lines: a trailing blank line makes six and is refused.
  if (!lines || lines->size() != 5 || (*lines)[0] != kFirstLine) return std::nullopt;
  const auto version = valueOf((*lines)[1], "version");
  const auto length = valueOf((*lines)[2], "length");
  const auto sha256 = valueOf((*lines)[3], "sha256");
  const auto signature = valueOf((*lines)[4], "ecdsa-p256");
  if (!version || !length || !sha256 || !signature || !isStatementVersion(*version)) return std::nullopt;
  ReleaseSignature read;
  read.statement.version = std::string(*version);
  const auto number = lengthOf(*length);
  if (!number) return std::nullopt;
  read.statement.length = *number;
  // The digit counts must be exactly twice the array sizes, 64 for the digest and 128 for the
  // signature.
  if (!readHex(*sha256, read.statement.sha256.data(), read.statement.sha256.size()) ||
      !readHex(*signature, read.signature.data(), read.signature.size())) {
    return std::nullopt;
  }
  return read;
}

bool isGenuineRelease(const ReleaseSignature& signature, const EcP256PublicKey& key, std::string_view version,
                      std::int64_t length, const Sha256Digest& sha256) {
  const ReleaseStatement& statement = signature.statement;
  // The cheap comparisons run first, and && skips the verification when one fails. Since the text
  // is rebuilt, upper-case digits or CR LF in the received file do not change the bytes verified.
  return statement.version == version && statement.length == length && statement.sha256 == sha256 &&
         verifyEcdsaP256(key, statementText(statement), signature.signature);
}

std::string signatureAddressOf(std::string_view url) {
  // npos is the largest size_t, so min picks whichever of ? and # comes first, or npos when
  // neither occurs: "a/b.exe?x=1" gives "a/b.exe.sig?x=1".
  const std::size_t pathEnd = std::min(url.find('?'), url.find('#'));
  if (pathEnd == std::string_view::npos) return std::string(url) + ".sig";
  return std::string(url.substr(0, pathEnd)) + ".sig" + std::string(url.substr(pathEnd));
}

}  // namespace k3
