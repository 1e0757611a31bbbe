#include "platform/HttpDate.h"

#include <array>

#include "platform/HttpText.h"
#include "text/AsciiCase.h"
#include "text/CivilDate.h"

namespace k3 {
namespace {

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Reads the text from the front; every step fails once one has failed.
class DateReader {
 public:
  explicit DateReader(std::string_view text) : rest_(text) {}

  bool ok() const { return ok_; }
  bool atEnd() const { return ok_ && rest_.empty(); }

  void literal(std::string_view expected) {
    if (ok_ && rest_.size() >= expected.size() && equalsIgnoringCase(rest_.substr(0, expected.size()), expected)) {
      rest_.remove_prefix(expected.size());
    } else {
      ok_ = false;
    }
  }
  // Letters only, at least one: a day name, which tells nothing the date does not.
  void word() {
    std::size_t n = 0;
    while (n < rest_.size() && isLetter(rest_[n])) ++n;
    take(n);
  }
  // Exactly `digits` digits, or with `leadingBlank` a blank in place of the first one.
  int number(std::size_t digits, bool leadingBlank = false) {
    if (!ok_ || rest_.size() < digits) return fail();
    int value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
      const char c = rest_[i];
      if (i == 0 && leadingBlank && c == ' ') continue;
      if (c < '0' || c > '9') return fail();
      value = value * 10 + (c - '0');
    }
    rest_.remove_prefix(digits);
    return value;
  }
  int month() {
    for (std::size_t i = 0; i < kMonths.size(); ++i) {
      if (rest_.size() >= 3 && equalsIgnoringCase(rest_.substr(0, 3), kMonths[i])) {
        rest_.remove_prefix(3);
        return static_cast<int>(i) + 1;
      }
    }
    return fail();
  }
  // "HH:MM:SS" as seconds of the day; a leap second counts as the next day's first.
  int timeOfDay() {
    const int hour = number(2);
    literal(":");
    const int minute = number(2);
    literal(":");
    const int second = number(2);
    if (hour > 23 || minute > 59 || second > 60) return fail();
    return hour * 3600 + minute * 60 + second;
  }

 private:
  std::string_view rest_;
  bool ok_ = true;

  static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  void take(std::size_t n) {
    if (ok_ && n > 0) {
      rest_.remove_prefix(n);
    } else {
      ok_ = false;
    }
  }
  int fail() {
    ok_ = false;
    return 0;
  }
};

std::optional<std::int64_t> unixOf(int year, int month, int day, int secondOfDay) {
  if (year < 1970 || month < 1 || day < 1 || day > daysInMonth(year, month)) return std::nullopt;
  return daysFromCivil(year, month, day) * 86400 + secondOfDay;
}

}  // namespace

std::optional<std::int64_t> parseHttpDate(std::string_view text) {
  text = trimmedHttpBlanks(text);
  const bool asctime = text.find(',') == std::string_view::npos;
  DateReader in(text);
  in.word();
  if (asctime) {
    // "Fri Dec 11 08:00:00 2026", the day padded with a blank.
    in.literal(" ");
    const int month = in.month();
    in.literal(" ");
    const int day = in.number(2, true);
    in.literal(" ");
    const int seconds = in.timeOfDay();
    in.literal(" ");
    const int year = in.number(4);
    if (!in.atEnd()) return std::nullopt;
    return unixOf(year, month, day, seconds);
  }
  in.literal(", ");
  const bool rfc850 = text.find('-') != std::string_view::npos;
  const int day = in.number(2);
  in.literal(rfc850 ? "-" : " ");
  const int month = in.month();
  in.literal(rfc850 ? "-" : " ");
  // Two-digit years of the old form: 70 to 99 are the 1900s, the rest this century.
  int year = rfc850 ? in.number(2) : in.number(4);
  if (rfc850) year += year >= 70 ? 1900 : 2000;
  in.literal(" ");
  const int seconds = in.timeOfDay();
  in.literal(" GMT");
  if (!in.atEnd()) return std::nullopt;
  return unixOf(year, month, day, seconds);
}

}  // namespace k3
