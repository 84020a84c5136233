// Writing a record as the line that reads back as its bytes.
#include "writer/form/dump_line.h"

#include <algorithm>

#include "writer/form/listing_words.h"
#include "writer/form/messages.h"

namespace {

// The `size` bytes of `text` from `at`.
char* PutBytes(char* out, std::string_view text, std::size_t at, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) *out++ = text[at + i];
  return out;
}

const unsigned char* BytesOf(const EventRecord& record) {
  return reinterpret_cast<const unsigned char*>(&record);
}

char* PutDecimal(char* out, unsigned value) {
  if (value >= 100) *out++ = static_cast<char>('0' + value / 100);
  if (value >= 10) *out++ = static_cast<char>('0' + value / 10 % 10);
  *out++ = static_cast<char>('0' + value % 10);
  return out;
}

char* PutEscape(char* out, unsigned char byte) {
  *out++ = '\\';
  *out++ = 'x';
  *out++ = kHexadecimalDigits[byte >> 4];
  *out++ = kHexadecimalDigits[byte & 0xF];
  return out;
}

// A stored text of `capacity` bytes after its length byte, as ParseScheduleLine
// reads it back to the same bytes: a plain word where one says it all, else
// a quoted text, with /LENGTH where the length byte is beyond the capacity
// or a byte past the length is not zero.
char* PutText(char* out, const unsigned char* field, std::size_t capacity) {
  const unsigned length = field[0];
  const unsigned char* const bytes = field + 1;
  const std::size_t listed = std::min<std::size_t>(length, capacity);
  std::size_t shown = capacity;
  while (shown > listed && bytes[shown - 1] == 0) --shown;
  const bool needs_length = length > capacity || shown > listed;
  const std::string_view text(reinterpret_cast<const char*>(bytes), shown);

  bool plain = !needs_length && shown > 0 && text[0] != '#' && text[0] != '"';
  for (std::size_t at = 0; plain && at < shown;) {
    const std::size_t sequence = ShownSequenceLength(text, at);
    plain = sequence > 0 && text[at] != ' ' && text[at] != '"';
    at += sequence;
  }
  if (plain) {
    return PutBytes(out, text, 0, shown);
  }
  *out++ = '"';
  bool open = true;
  for (std::size_t at = 0; at < shown;) {
    const std::size_t sequence = text[at] == '"' ? 0 : ShownSequenceLength(text, at);
    if (sequence == 0) {
      if (open) *out++ = '"';
      open = false;
      out = PutEscape(out, bytes[at++]);
      continue;
    }
    if (!open) *out++ = '"';
    open = true;
    out = PutBytes(out, text, at, sequence);
    at += sequence;
  }
  if (open) *out++ = '"';
  if (needs_length) {
    *out++ = '/';
    out = PutDecimal(out, length);
  }
  return out;
}

}  // namespace

std::size_t FormatScheduleLine(const EventRecord& record, char* line) {
  const unsigned char* const bytes = BytesOf(record);
  char* out = line;
  // The listing's words where they read back as the same byte, numbers
  // where the listing has no word for it.
  if (record.Status < kNamedStatuses) {
    out = PutBytes(out, kStatusNames[record.Status], 0, kStatusNames[record.Status].size());
  } else {
    out = PutDecimal(out, record.Status);
  }
  *out++ = ' ';
  out = PutText(out, bytes + offsetof(EventRecord, StartTime), kStartTimeCapacity);
  *out++ = ' ';
  out = PutDecimal(out, record.ErrorLevel);
  *out++ = ' ';
  if ((record.Days & 0x80) == 0) {
    PutDayPattern(record.Days, out);
    out += kDayPatternLength;
  } else {
    *out++ = '0';
    *out++ = 'x';
    *out++ = kHexadecimalDigits[record.Days >> 4];
    *out++ = kHexadecimalDigits[record.Days & 0xF];
  }
  *out++ = ' ';
  out = PutDecimal(out, record.Forced);
  *out++ = ' ';
  out = PutText(out, bytes + offsetof(EventRecord, LastRun), kLastRunCapacity);
  *out++ = '\n';
  return static_cast<std::size_t>(out - line);
}
