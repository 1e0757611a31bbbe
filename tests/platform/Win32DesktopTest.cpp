// The clipboard and the shell of the real desktop.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/clipboard/Win32Clipboard.h"
#include "platform/win32/desktop/Win32Shell.h"
#include "text/GbkLiteral.h"

namespace k3 {
namespace {

TEST(Win32ClipboardTest, TextGoesOnTheClipboardAndComesBackUnchanged) {
  Win32Clipboard clipboard;
  const std::string plan = "后一单双 计划\r\n001期 单 中\r\n"_gbk;
  ASSERT_TRUE(clipboard.setText(plan));
  EXPECT_EQ(clipboard.text(), plan);

  // A second clipboard object (another part of the program) sees and replaces it.
  Win32Clipboard other;
  EXPECT_EQ(other.text(), plan);
  ASSERT_TRUE(other.setText(""));
  EXPECT_EQ(clipboard.text(), "");
}

TEST(Win32ShellTest, AnythingButAWebAddressIsRefusedWithoutStartingIt) {
  Win32Shell shell;
  for (const char* url :
       {"C:\\Windows\\System32\\notepad.exe", "file:///C:/Windows/notepad.exe", "notepad", "", "javascript:alert(1)",
        "ftp://example.com/", " http://example.com", "http://", "https://", "http:/example.com",
        "http://example.com/\r\nnotepad.exe", "http://example.com/\" notepad", "mailto:someone@example.com"}) {
    EXPECT_FALSE(shell.openInBrowser(url)) << url;
  }
}

}  // namespace
}  // namespace k3
