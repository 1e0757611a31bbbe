#include "groupsend/DeliveryRecord.h"

#include <cstdio>

#include "platform/FileSystem.h"
#include "text/Gbk.h"
#include "text/GbkLiteral.h"

namespace k3 {

std::string deliveryRecordPathIn(const std::string& directory) { return directory + "\\" + "群发记录.txt"_gbk; }

std::string deliveryRecordLine(const LocalDateTime& time, const std::string& issue, const ChatDelivery& chat) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day, time.hour,
                time.minute, time.second);
  std::string title = utf16ToGbkMarked(chat.title);
  // Every byte below 0x40 is a character of its own in GBK, never half of one.
  for (char& byte : title) {
    if (byte == '\t' || byte == '\r' || byte == '\n') byte = ' ';
  }
  return std::string(stamp) + '\t' + issue + '\t' + title + '\t' + chatDeliveryText(chat) + '\t' + chat.kind +
         "\r\n";
}

bool appendDeliveryRecord(FileSystem& files, const std::string& path, const LocalDateTime& time,
                          const std::string& issue, const std::vector<ChatDelivery>& round) {
  std::string lines;
  for (const ChatDelivery& chat : round) {
    if (!chat.servedBefore) lines += deliveryRecordLine(time, issue, chat);
  }
  return lines.empty() || files.appendFile(path, lines);
}

}  // namespace k3
