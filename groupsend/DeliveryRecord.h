#pragma once
// The delivery record 群发记录.txt beside the settings file: one GBK line per chat and round,
// appended and never rewritten, so the user can look back at what each group received.
#include <string>
#include <vector>

#include "groupsend/DeliveryResult.h"
#include "platform/Clock.h"

namespace k3 {

class FileSystem;

// The record's file in `directory`.
std::string deliveryRecordPathIn(const std::string& directory);

// "2026-12-13 10:40:05<TAB>20261213-041<TAB>title<TAB>已发送<TAB>QQ新版" and CR LF: the messenger's
// kind comes last, so the four fields earlier versions wrote keep their places.  Tabs and line
// breaks inside the title become spaces, so every chat stays one line of five fields; a character of
// the title that GBK lacks is written as 〔U+XXXX〕, never as '?' (utf16ToGbkMarked).
std::string deliveryRecordLine(const LocalDateTime& time, const std::string& issue, const ChatDelivery& chat);

// Appends the lines of the chats the round delivered to or missed (not those served before);
// false when the file could not be written.
bool appendDeliveryRecord(FileSystem& files, const std::string& path, const LocalDateTime& time,
                          const std::string& issue, const std::vector<ChatDelivery>& round);

}  // namespace k3
