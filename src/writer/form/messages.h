// What messages say and how they show bytes taken from a schedule or a
// command line, so that nothing in them can cut the message short, hide in
// it, drive the terminal or flood it.
#pragma once

#include <cstddef>
#include <string_view>

enum class EscapedBytes {
  // Every byte but printable ASCII and UTF-8 sequences for U+00A0 and above:
  // control bytes (0 to 31, 127, 128 to 159), the UTF-8 form of U+0080 to
  // U+009F, of the bidirectional controls U+202A to U+202E and U+2066 to
  // U+2069, and every byte that is not part of a valid UTF-8 sequence.
  kControl,
  kAllButPrintable  // every byte outside 32 to 126: for fields where only ASCII belongs
};
// At most this many bytes of a text from a schedule are shown; "..." after
// the closing quotation mark says that more followed.
constexpr std::size_t kShownBytes = 40;

// The text of a message, in a buffer of its own. Every message built in
// one is bounded: at most kShownBytes of any text, escaped, and numbers;
// what would pass its capacity is dropped, never written past it.
constexpr std::size_t kMessageCapacity = 1024;
struct MessageText {
  std::size_t size = 0;
  char bytes[kMessageCapacity];
};
inline std::string_view TextOf(const MessageText& message) { return {message.bytes, message.size}; }

void AppendText(MessageText* message, std::string_view text);
void AppendNumber(MessageText* message, unsigned long long number);
// `text` between quotation marks, its escaped bytes as \xNN, cut after
// `shown_bytes` bytes (never inside a UTF-8 sequence), and "..." after
// the closing mark when it was cut.
void AppendQuoted(MessageText* message, std::string_view text,
                  EscapedBytes escaped = EscapedBytes::kControl,
                  std::size_t shown_bytes = kShownBytes);
// The same without the quotation marks of the message's own, for a field
// whose own marks are part of what is shown.
void AppendExcerpt(MessageText* message, std::string_view text);

// The length of the sequence at `at` that a terminal shows as characters
// and never acts on: a byte of printable ASCII, or a whole UTF-8 sequence
// for U+00A0 or above (no surrogate, nothing past U+10FFFF, no overlong
// form). 0 for a byte that must be escaped.
std::size_t ShownSequenceLength(std::string_view text, std::size_t at);

// The sequence of `text` at `at` as a message shows it (itself, or one
// byte as \xNN): appends it to `message` and returns where the next one
// begins. Texts of any length are shown by these steps, a buffer at a time.
std::size_t AppendShownSequence(MessageText* message, std::string_view text, std::size_t at,
                                EscapedBytes escaped);
// The most that AppendShownSequence appends at once.
constexpr std::size_t kLongestShownSequence = 4;

// The digits of \xNN.
inline constexpr char kHexadecimalDigits[] = "0123456789ABCDEF";
