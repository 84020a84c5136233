// The text form of a schedule that quorvel-make-events turns into records,
// and back: one event per line, six fields separated by blanks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "events/event_record.h"

enum class ScheduleLineKind {
  kNothing,  // blank, or a comment alone
  kEvent,
  kError,
};

struct ScheduleLine {
  ScheduleLineKind kind = ScheduleLineKind::kNothing;
  // kEvent: the record the line stands for, byte for byte.
  EventRecord record{};
  // kError: what is wrong, naming the field and what was expected there,
  // without the line number.
  std::string error;
};

// How a message shows bytes taken from a schedule or a command line, so that
// nothing in them can cut the message short, hide in it, drive the terminal
// or flood it.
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

// Parses one line, without its line end (a carriage return left at its end
// is a blank).
//
// Numbers are decimal ("010" is ten), or hexadecimal after "0x", from 0 to
// 255. A text is a word of non-blank bytes, or a quoted text: anything but
// '"' between two '"', so that it may hold blanks or begin with '#'; "" is
// the empty text. Right after a closing '"' a quoted text may go on with
// bytes written as \xNN and further texts in '"', and may end in /LENGTH:
// then its bytes fill the field from the start, the length byte is LENGTH
// (0 to 255, beyond the field's capacity too) and the bytes past it are the
// field's unused ones. A text longer than its field is an error, never cut.
// A '#' that begins a field begins a comment, which runs to the end of the
// line.
ScheduleLine ParseScheduleLine(std::string_view line);
// The same, without the shortcut that ParseScheduleLine takes for the
// common line: for the tests that hold the two together.
ScheduleLine ParseScheduleLineInFull(std::string_view line);

// The longest line FormatScheduleLine makes, its line end included.
constexpr std::size_t kLongestFormattedLine = 160;
// Writes the line that ParseScheduleLine reads as `record`, with its line
// end ("\n"), to `line`, which has room for kLongestFormattedLine bytes;
// returns its length. Texts are shown as stored, with the bytes that
// messages escape (and '"') as \xNN; a comment after the fields says what
// the listing shows of the status and the days.
std::size_t FormatScheduleLine(const EventRecord& record, char* line);
// The comment line that names the fields, with its line end.
constexpr std::string_view kFormattedHeading =
    "# status, start time, level, days, forced, last run\n";
