// Storing and joining texts, each cut to what its capacity holds.
#include "text/short_text.h"

#include <algorithm>
#include <cstring>

ShortText StoreText(std::string_view text, std::size_t capacity) {
  ShortText stored;
  const std::size_t kept = std::min({text.size(), capacity, kShortTextCapacity});
  if (kept != 0) std::memcpy(stored.chars, text.data(), kept);
  stored.length = static_cast<std::uint8_t>(kept);
  return stored;
}

ShortText JoinTexts(const ShortText& head, const ShortText& tail) {
  ShortText joined = head;
  const std::size_t kept = std::min<std::size_t>(tail.length, kShortTextCapacity - head.length);
  std::memcpy(joined.chars + head.length, tail.chars, kept);
  joined.length = static_cast<std::uint8_t>(head.length + kept);
  return joined;
}
