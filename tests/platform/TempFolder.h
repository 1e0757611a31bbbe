#pragma once
// A fresh folder with a Chinese name for one test, removed afterwards.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

#include "text/Gbk.h"

namespace k3::test {

inline std::string toGbk(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return utf8ToGbk(std::string(utf8.begin(), utf8.end()));
}

inline std::filesystem::path fromUtf8(const char* utf8) {
  return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8)));
}

class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> counter{0};
    const std::string unique =
        std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" + std::to_string(counter++);
    path_ = std::filesystem::canonical(std::filesystem::temp_directory_path()) /
            fromUtf8(("k3 平台测试 " + unique).c_str());
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The folder as the program writes paths: GBK.
  std::string gbk() const { return toGbk(path_); }
  // A name in the folder, joined with '\' as the program does on every platform.
  std::string gbkChild(const std::string& gbkName) const { return gbk() + "\\" + gbkName; }

 private:
  std::filesystem::path path_;
};

}  // namespace k3::test
