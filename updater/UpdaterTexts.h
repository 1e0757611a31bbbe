#pragma once
// Every text the updater shows, in GBK: its window's labels and its messages.
#include <cstdint>
#include <optional>
#include <string>

#include "updater/UpdaterArguments.h"

namespace k3::updater_text {

// The window.
std::string windowCaption(const std::string& shortName);
std::string headline(const UpdaterArguments& arguments);
std::string currentVersion(const std::string& version);
std::string newestVersion(const std::string& version);
const std::string& pauseButton();
const std::string& resumeButton();
const std::string& speedLimitLabel();
const std::string& speedLimitUnit();

// The progress, refreshed while the download runs.
std::string downloaded(std::int64_t received, std::int64_t total);
std::string speed(std::int64_t bytesPerSecond);
const std::string& pausedSpeed();
std::string elapsed(std::int64_t seconds);
std::string remaining(std::optional<std::int64_t> seconds);
// t seconds as h时m分s秒, in plain decimal digits.
std::string duration(std::int64_t seconds);
// Megabytes with two decimals, rounded down so that a part never shows as the whole.
std::string megabytes(std::int64_t bytes);

// Messages.
const std::string& noFileLength();
std::string temporaryFileFailed(const std::string& path);
const std::string& replaceFailed();
const std::string& downloadInterrupted();
const std::string& downloadIncomplete();
const std::string& notAnExecutable();
const std::string& wrongMachine();
const std::string& noSignature();
const std::string& badSignature();
std::string writeFailed(const std::string& path);
// The new program did not start: the old one is back at `path`, or kept at `path` when it
// could not be put back.
std::string newProgramFailedOldRestored(const std::string& path);
std::string newProgramFailedOldKept(const std::string& path);
std::string badArguments(const std::string& problem);
const std::string& badArgumentsCaption();

// The speed limit typed in kilobytes per second, in bytes per second; 0 (no limit) for an
// empty, zero or unreadable text.
std::int64_t speedLimitBytesPerSecond(const std::string& kilobytesText);

}  // namespace k3::updater_text
