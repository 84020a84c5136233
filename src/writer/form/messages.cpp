// What messages say of bytes taken from a schedule or a command line.
#include "writer/form/messages.h"

namespace {

bool IsContinuation(std::string_view text, std::size_t at, unsigned low = 0x80,
                    unsigned high = 0xBF) {
  if (at >= text.size()) return false;
  const auto byte = static_cast<unsigned char>(text[at]);
  return byte >= low && byte <= high;
}

// Whether the three bytes at `at` are a bidirectional embedding, override
// or isolate (U+202A to U+202E, U+2066 to U+2069): shown to a person, they
// reorder what follows, so that a line reads other than it is.
bool IsBidirectionalControl(std::string_view text, std::size_t at) {
  if (static_cast<unsigned char>(text[at]) != 0xE2) return false;
  const auto second = static_cast<unsigned char>(text[at + 1]);
  const auto third = static_cast<unsigned char>(text[at + 2]);
  return (second == 0x80 && third >= 0xAA && third <= 0xAE) ||
         (second == 0x81 && third >= 0xA6 && third <= 0xA9);
}

}  // namespace

// The length of the sequence at `at` that a terminal shows as characters and
// never acts on: a byte of printable ASCII, or a whole UTF-8 sequence for
// U+00A0 or above (no surrogate, nothing past U+10FFFF, no overlong form,
// no bidirectional control). 0 for a byte that must be escaped.
std::size_t ShownSequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead >= 0x20 && lead < 0x7F) return 1;
  if (lead == 0xC2) return IsContinuation(text, at + 1, 0xA0) ? 2 : 0;  // not U+0080 to U+009F
  if (lead > 0xC2 && lead <= 0xDF) return IsContinuation(text, at + 1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned high = lead == 0xED ? 0x9F : 0xBF;
    if (!IsContinuation(text, at + 1, low, high) || !IsContinuation(text, at + 2)) return 0;
    return IsBidirectionalControl(text, at) ? 0 : 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
    return IsContinuation(text, at + 1, low, high) && IsContinuation(text, at + 2) &&
                   IsContinuation(text, at + 3)
               ? 4
               : 0;
  }
  return 0;
}

namespace {

std::size_t UnescapedLength(std::string_view text, std::size_t at, EscapedBytes escaped) {
  if (escaped == EscapedBytes::kControl) return ShownSequenceLength(text, at);
  const auto byte = static_cast<unsigned char>(text[at]);
  return byte >= 0x20 && byte < 0x7F ? 1 : 0;
}

}  // namespace

void AppendText(MessageText* message, std::string_view text) {
  for (const char c : text) {
    if (message->size == kMessageCapacity) return;
    message->bytes[message->size++] = c;
  }
}

void AppendNumber(MessageText* message, unsigned long long number) {
  char digits[20];
  std::size_t first = sizeof digits;
  do {
    digits[--first] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  AppendText(message, {digits + first, sizeof digits - first});
}

std::size_t AppendShownSequence(MessageText* message, std::string_view text, std::size_t at,
                                EscapedBytes escaped) {
  const std::size_t length = UnescapedLength(text, at, escaped);
  if (length > 0) {
    AppendText(message, {text.data() + at, length});
    return at + length;
  }
  const auto byte = static_cast<unsigned char>(text[at]);
  const char escape[] = {'\\', 'x', kHexadecimalDigits[byte >> 4], kHexadecimalDigits[byte & 0xF]};
  AppendText(message, {escape, sizeof escape});
  return at + 1;
}

namespace {

// Appends the shown part of `text`; says whether the rest was cut off. An
// escaped byte counts as one of the shown bytes.
bool AppendShownPart(MessageText* message, std::string_view text, EscapedBytes escaped,
                     std::size_t shown_bytes) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t length = UnescapedLength(text, at, escaped);
    if (at + (length > 0 ? length : 1) > shown_bytes) break;
    at = AppendShownSequence(message, text, at, escaped);
  }
  return at < text.size();
}

}  // namespace

void AppendQuoted(MessageText* message, std::string_view text, EscapedBytes escaped,
                  std::size_t shown_bytes) {
  AppendText(message, "\"");
  const bool cut = AppendShownPart(message, text, escaped, shown_bytes);
  AppendText(message, "\"");
  if (cut) AppendText(message, "...");
}

void AppendExcerpt(MessageText* message, std::string_view text) {
  if (AppendShownPart(message, text, EscapedBytes::kControl, kShownBytes)) {
    AppendText(message, "...");
  }
}
