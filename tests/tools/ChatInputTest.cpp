/*
 * Checks the chat input box model: how log text is escaped onto one line, how pasted text and
 * pictures append, how send empties the box, and how backspace and select-all act on what the user
 * sees as one thing.
 */
#include <gtest/gtest.h>

#include "tools/chatfixture/ChatInput.h"

namespace chatfixture {
namespace {

TEST(EscapeLogText, KeepsEveryEventOnOneReadableLine) {
  struct Case {
    std::string text;
    std::string escaped;
  };
  // NUL, BEL and DEL become \x followed by two upper-case hex digits, while the UTF-8 bytes of 计划
  // pass through unchanged.
  const Case cases[] = {
      {"", ""},
      {"plain 计划 text", "plain 计划 text"},
      {"a\r\nb", "a\\r\\nb"},
      {"lone\nfeed\rreturn", "lone\\nfeed\\rreturn"},
      // A backslash doubles, so "\\n" typed by hand is told apart from a line break.
      {"C:\\n", "C:\\\\n"},
      {"tab\there", "tab\\there"},
      {std::string("nul\0"
                   "bell\x07"
                   "del\x7f",
                   13),
       "nul\\x00bell\\x07del\\x7F"},
  };
  for (const Case& c : cases) EXPECT_EQ(escapeLogText(c.text), c.escaped) << c.text;
}

TEST(ChatInput, PastesAppendAndSendTakesTheWholeContentOnce) {
  ChatInput input;
  EXPECT_FALSE(input.send().has_value()) << "an empty box sends nothing";
  input.insertText("第【20261211-041】期\r\n");
  // A picture enters the content as the text [picture WIDTHxHEIGHT], here [picture 777x57],
  // between the texts around it.
  input.insertPicture(777, 57);
  input.insertText("祝好运");
  EXPECT_EQ(input.content(), "第【20261211-041】期\r\n[picture 777x57]祝好运");
  // Send hands back the whole content at once and then clears the box.
  EXPECT_EQ(input.send(), "第【20261211-041】期\r\n[picture 777x57]祝好运");
  EXPECT_TRUE(input.empty());
  EXPECT_FALSE(input.send().has_value()) << "the second send key finds the box empty";
}

TEST(ChatInput, BackspaceDeletesWhatTheUserSeesAsOneThing) {
  struct Case {
    std::string text;
    std::string after;
  };
  // Backspace takes one whole UTF-8 character (three bytes for 划, four for the emoji) or a whole
  // carriage-return and line-feed pair, never a lone byte.
  const Case cases[] = {
      {"ab", "a"},          {"计划", "计"},  // a three-byte character
      {"a\U0001F600", "a"},                  // a four-byte character
      {"a\r\n", "a"},                        // a line break
      {"a\n", "a"},
  };
  for (const Case& c : cases) {
    ChatInput input;
    input.insertText(c.text);
    EXPECT_TRUE(input.backspace());
    EXPECT_EQ(input.content(), c.after) << c.text;
  }
  ChatInput picture;
  picture.insertText("x");
  picture.insertPicture(10, 20);
  // A picture goes with one backspace, leaving the text before it.
  EXPECT_TRUE(picture.backspace());
  EXPECT_EQ(picture.content(), "x");
  ChatInput empty;
  EXPECT_FALSE(empty.backspace());
}

TEST(ChatInput, SelectAllThenBackspaceOrPasteReplacesEverything) {
  ChatInput input;
  input.insertText("left over");
  input.selectAll();
  EXPECT_TRUE(input.allSelected());
  EXPECT_TRUE(input.backspace());
  EXPECT_TRUE(input.empty());
  EXPECT_FALSE(input.allSelected());

  input.insertText("old");
  input.selectAll();
  // With everything selected, a paste replaces the old text instead of appending to it, and the
  // selection ends.
  input.insertPicture(777, 19);
  EXPECT_EQ(input.content(), "[picture 777x19]");
  EXPECT_FALSE(input.allSelected());

  // Nothing to select in an empty box, so a later paste keeps what comes before it.
  ChatInput fresh;
  fresh.selectAll();
  EXPECT_FALSE(fresh.allSelected());
  fresh.insertText("a");
  fresh.insertText("b");
  EXPECT_EQ(fresh.content(), "ab");
}

TEST(ChatInput, SendingEndsTheSelection) {
  ChatInput input;
  input.insertText("sent");
  input.selectAll();
  EXPECT_EQ(input.send(), "sent");
  EXPECT_FALSE(input.allSelected());
  // Because send ended the selection, this text goes into the now empty box rather than replacing
  // anything.
  input.insertText("next");
  EXPECT_EQ(input.content(), "next");
}

}  // namespace
}  // namespace chatfixture
