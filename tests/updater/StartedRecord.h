#pragma once
// Files of the updater's Windows tests: whole files as bytes, and the record the probe
// program leaves when it is started.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

namespace k3::test {

inline std::string bytesOf(const std::filesystem::path& path) {
  std::ifstream input(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The probe's "started.txt" in `folder` (UTF-8 lines "cwd: ..." and "arg: ..."), once it has
// written it; nullopt when it has not within the time.
inline std::optional<std::string> waitForStartedRecord(const std::filesystem::path& folder,
                                                       std::chrono::seconds patience = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  const std::filesystem::path record = folder / "started.txt";
  while (std::chrono::steady_clock::now() < deadline) {
    if (std::filesystem::exists(record)) return bytesOf(record);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

// The current folder as the probe writes it, UTF-8.
inline std::string currentFolderUtf8() {
  const std::u8string text = std::filesystem::current_path().u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace k3::test
