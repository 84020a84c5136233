// How messages show bytes taken from a schedule or a command line, so that
// nothing in them can cut the message short, hide in it, drive the terminal
// or flood it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum class EscapedBytes {
  // Every byte but printable ASCII and UTF-8 sequences for U+00A0 and above:
  // control bytes (0 to 31, 127, 128 to 159), the UTF-8 form of U+0080 to
  // U+009F and every byte that is not part of a valid UTF-8 sequence.
  kControl,
  kAllButPrintable  // every byte outside 32 to 126: for fields where only ASCII belongs
};
// At most this many bytes of a text from a schedule are shown; "..." after
// the closing quotation mark says that more followed.
constexpr std::size_t kShownBytes = 40;
// `text` between quotation marks, its escaped bytes as \xNN, cut after
// `shown_bytes` bytes (never inside a UTF-8 sequence).
std::string QuoteForMessage(std::string_view text, EscapedBytes escaped = EscapedBytes::kControl,
                            std::size_t shown_bytes = kShownBytes);

// The length of the sequence at `at` that a terminal shows as characters
// and never acts on: a byte of printable ASCII, or a whole UTF-8 sequence
// for U+00A0 or above. 0 for a byte that must be escaped.
// A name from the command line, as messages show it: whole, but with
// nothing in it that could act on the terminal.
std::string QuoteName(std::string_view name);

std::size_t ShownSequenceLength(std::string_view text, std::size_t at);

// Appends the shown part of `text` to `message`, its escaped bytes as \xNN,
// cut after `shown_bytes` bytes; says whether the rest was cut off.
bool AppendExcerpt(std::string* message, std::string_view text, EscapedBytes escaped,
                   std::size_t shown_bytes);

// The digits of \xNN.
inline constexpr char kHexadecimalDigits[] = "0123456789ABCDEF";
