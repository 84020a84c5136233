// Parsing one line of a schedule written as text, and writing a record as
// such a line.
#include "schedule_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

constexpr std::string_view kSixFields =
    "expected six fields (status, start time, level, days, forced, last run)";

// Each field is a number or a text of the record, at its offset in it.
struct FieldRule {
  std::string_view name;
  std::size_t offset;
  std::size_t capacity;  // texts only; 0 for a number
};

// In the order of the line, which is the order of the record.
constexpr FieldRule kFieldRules[] = {
    {"status", offsetof(EventRecord, Status), 0},
    {"start time", offsetof(EventRecord, StartTime), kStartTimeCapacity},
    {"level", offsetof(EventRecord, ErrorLevel), 0},
    {"days", offsetof(EventRecord, Days), 0},
    {"forced", offsetof(EventRecord, Forced), 0},
    {"last run", offsetof(EventRecord, LastRun), kLastRunCapacity},
};
constexpr std::size_t kFieldCount = sizeof kFieldRules / sizeof kFieldRules[0];

unsigned char* BytesOf(EventRecord* record) { return reinterpret_cast<unsigned char*>(record); }
const unsigned char* BytesOf(const EventRecord& record) {
  return reinterpret_cast<const unsigned char*>(&record);
}

// Every blank is at most ' ', which most bytes of a line are not: one
// comparison for them.
bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= ' ' && (c == ' ' || c == '\t' || c == '\r');
}

bool IsContinuation(std::string_view text, std::size_t at, unsigned low = 0x80,
                    unsigned high = 0xBF) {
  if (at >= text.size()) return false;
  const auto byte = static_cast<unsigned char>(text[at]);
  return byte >= low && byte <= high;
}

// The length of the sequence at `at` that a terminal shows as characters and
// never acts on: a byte of printable ASCII, or a whole UTF-8 sequence for
// U+00A0 or above (no surrogate, nothing past U+10FFFF, no overlong form).
// 0 for a byte that must be escaped.
std::size_t ShownSequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead >= 0x20 && lead < 0x7F) return 1;
  if (lead == 0xC2) return IsContinuation(text, at + 1, 0xA0) ? 2 : 0;  // not U+0080 to U+009F
  if (lead > 0xC2 && lead <= 0xDF) return IsContinuation(text, at + 1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned high = lead == 0xED ? 0x9F : 0xBF;
    return IsContinuation(text, at + 1, low, high) && IsContinuation(text, at + 2) ? 3 : 0;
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

std::size_t UnescapedLength(std::string_view text, std::size_t at, EscapedBytes escaped) {
  if (escaped == EscapedBytes::kControl) return ShownSequenceLength(text, at);
  const auto byte = static_cast<unsigned char>(text[at]);
  return byte >= 0x20 && byte < 0x7F ? 1 : 0;
}

constexpr char kHexadecimalDigits[] = "0123456789ABCDEF";

// Appends the shown part of `text` to `message`; says whether the rest was
// cut off. An escaped byte counts as one of the shown bytes.
bool AppendExcerpt(std::string* message, std::string_view text, EscapedBytes escaped,
                   std::size_t shown_bytes = kShownBytes) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t length = UnescapedLength(text, at, escaped);
    if (at + std::max<std::size_t>(length, 1) > shown_bytes) break;
    if (length > 0) {
      message->append(text.substr(at, length));
      at += length;
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[at++]);
    *message += "\\x";
    *message += kHexadecimalDigits[byte >> 4];
    *message += kHexadecimalDigits[byte & 0xF];
  }
  return at < text.size();
}

}  // namespace

std::string QuoteForMessage(std::string_view text, EscapedBytes escaped, std::size_t shown_bytes) {
  std::string quoted = "\"";
  const bool cut = AppendExcerpt(&quoted, text, escaped, shown_bytes);
  quoted += '"';
  if (cut) quoted += "...";
  return quoted;
}

namespace {

// Quotation marks that are part of the field, shown without marks of the
// message's own.
std::string ShownAsWritten(std::string_view written) {
  std::string shown;
  if (AppendExcerpt(&shown, written, EscapedBytes::kControl)) shown += "...";
  return shown;
}

std::string_view WordAt(std::string_view line, std::size_t at) {
  std::size_t end = at;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  return line.substr(at, end - at);
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

int HexadecimalDigitValue(char c) {
  if (IsDecimalDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decimal digits, or "0x" and hexadecimal digits; leading zeros mean
// nothing in either.
bool ParseByte(std::string_view digits, std::uint8_t* value) {
  unsigned base = 10;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.remove_prefix(2);
  }
  if (digits.empty()) return false;
  unsigned number = 0;
  for (const char c : digits) {
    const int digit = base == 10 ? (IsDecimalDigit(c) ? c - '0' : -1) : HexadecimalDigitValue(c);
    if (digit < 0) return false;
    number = number * base + static_cast<unsigned>(digit);
    if (number > 255) return false;
  }
  *value = static_cast<std::uint8_t>(number);
  return true;
}

// "\xNN" at `at`, two hexadecimal digits of either case.
bool IsByteEscape(std::string_view line, std::size_t at) {
  return at + 4 <= line.size() && line[at] == '\\' && line[at + 1] == 'x' &&
         HexadecimalDigitValue(line[at + 2]) >= 0 && HexadecimalDigitValue(line[at + 3]) >= 0;
}

// A field as written. A quoted text's parts (texts in '"' and \xNN) are in
// `quoted_parts`; its /LENGTH, if any, in `length`.
struct RawField {
  std::string_view written;
  bool quoted = false;
  std::string_view quoted_parts;
  bool has_length = false;
  std::uint8_t length = 0;
};

// The bytes that a quoted text's parts stand for: the first `room` of them
// go to `bytes`; returns how many there are in all.
std::size_t DecodeQuotedParts(std::string_view parts, unsigned char* bytes, std::size_t room) {
  std::size_t count = 0;
  const auto put = [&](unsigned char byte) {
    if (count < room) bytes[count] = byte;
    ++count;
  };
  std::size_t at = 0;
  while (at < parts.size()) {
    if (parts[at] == '\\') {
      put(static_cast<unsigned char>(HexadecimalDigitValue(parts[at + 2]) * 16 +
                                     HexadecimalDigitValue(parts[at + 3])));
      at += 4;
      continue;
    }
    const std::size_t close = parts.find('"', at + 1);
    for (std::size_t i = at + 1; i < close; ++i) put(static_cast<unsigned char>(parts[i]));
    at = close + 1;
  }
  return count;
}

std::string DecodedText(std::string_view parts) {
  std::string text(DecodeQuotedParts(parts, nullptr, 0), '\0');
  (void)DecodeQuotedParts(parts, reinterpret_cast<unsigned char*>(text.data()), text.size());
  return text;
}

// Takes the field that begins at `at`, which is not a blank. Returns false,
// with `error` set, when a quoted text is not closed, has a wrong \x or
// /LENGTH, or is followed by something other than a blank.
bool TakeField(std::string_view line, std::size_t* at, std::string_view name, RawField* field,
               std::string* error) {
  const std::size_t begin = *at;
  if (line[begin] != '"') {
    field->written = WordAt(line, begin);
    *at = begin + field->written.size();
    return true;
  }
  const auto fail = [&](std::string_view shown, std::string_view expected) {
    *error = std::string(name) + ": " + ShownAsWritten(shown) + ": " + std::string(expected);
    return false;
  };
  std::size_t end = begin;
  bool after_quote = true;
  while (end < line.size()) {
    if (line[end] == '"') {
      const std::size_t close = line.find('"', end + 1);
      if (close == std::string_view::npos) {
        // The rest of the line would be shown with one mark too few, which
        // reads as a message of unbalanced quotes: the column says where.
        *error = std::string(name) + ": the quotation mark at column " + std::to_string(end + 1) +
                 ": its closing quotation mark is missing";
        return false;
      }
      end = close + 1;
      after_quote = true;
    } else if (line[end] == '\\') {
      if (!IsByteEscape(line, end)) {
        return fail(WordAt(line, begin),
                    "expected \\x and two hexadecimal digits after the closing \"");
      }
      end += 4;
      after_quote = false;
    } else {
      break;
    }
  }
  field->quoted = true;
  field->quoted_parts = line.substr(begin, end - begin);
  if (end < line.size() && line[end] == '/') {
    const std::string_view digits = WordAt(line, end + 1);
    if (!ParseByte(digits, &field->length)) {
      return fail(WordAt(line, begin), "expected a length from 0 to 255 after /");
    }
    field->has_length = true;
    end += 1 + digits.size();
  } else if (end < line.size() && !IsBlank(line[end])) {
    return fail(WordAt(line, begin), after_quote ? "expected a blank after the closing \""
                                                 : "expected a blank after \\xNN");
  }
  field->written = line.substr(begin, end - begin);
  *at = end;
  return true;
}

// Checks one field against its rule and stores it; false with `error` set
// when it does not fit.
bool StoreField(const RawField& field, std::size_t index, EventRecord* record, std::string* error) {
  const FieldRule& rule = kFieldRules[index];
  unsigned char* const bytes = BytesOf(record) + rule.offset;
  if (rule.capacity == 0) {
    std::uint8_t value = 0;
    if (!field.quoted && ParseByte(field.written, &value)) {
      *bytes = value;
      return true;
    }
    std::string text(field.written);
    if (field.quoted) {
      text = DecodedText(field.quoted_parts);
      if (!field.has_length && ParseByte(text, &value)) {
        *error = std::string(rule.name) + ": " +
                 QuoteForMessage(text, EscapedBytes::kAllButPrintable) +
                 ": a number is written without quotation marks";
        return false;
      }
    }
    *error = std::string(rule.name) + ": " + QuoteForMessage(text, EscapedBytes::kAllButPrintable) +
             ": expected a number from 0 to 255 (decimal, or hexadecimal after 0x)";
    return false;
  }
  std::size_t size = field.written.size();
  if (field.quoted) {
    size = DecodeQuotedParts(field.quoted_parts, bytes + 1, rule.capacity);
  } else if (size <= rule.capacity) {
    std::memcpy(bytes + 1, field.written.data(), size);
  }
  if (size > rule.capacity) {
    const std::string text =
        field.quoted ? DecodedText(field.quoted_parts) : std::string(field.written);
    *error = std::string(rule.name) + ": " + QuoteForMessage(text) + " has " +
             std::to_string(size) + " bytes: expected at most " + std::to_string(rule.capacity);
    return false;
  }
  *bytes = field.has_length ? field.length : static_cast<unsigned char>(size);
  return true;
}

ScheduleLine Error(std::string text, bool after_carriage_return) {
  ScheduleLine result;
  result.kind = ScheduleLineKind::kError;
  result.error = std::move(text);
  // A file whose lines end in CR alone reads as one line, its fields run on
  // past the first CR; say so, since nothing else in the message would.
  if (after_carriage_return) {
    result.error +=
        " (after a carriage return (CR) inside the line: lines end in LF or CR LF, never in a "
        "CR alone)";
  }
  return result;
}

// Skips the blanks at `at`, and notes whether one of them was a carriage
// return with more of the line after it.
std::size_t SkipBlanksNotingCarriageReturns(std::string_view line, std::size_t at,
                                            bool* carriage_return) {
  bool seen = false;
  while (at < line.size() && IsBlank(line[at])) seen |= line[at++] == '\r';
  if (seen && at < line.size()) *carriage_return = true;
  return at;
}

// The line as nearly every schedule writes it, in one pass: six fields,
// numbers in decimal or after 0x, texts as words or in '"' alone, then the
// end or a comment. False for anything else, right or wrong, which is left
// to the reading that names what is wrong; `record` is then to be cleared.
bool ParseCommonLine(std::string_view line, EventRecord* record) {
  const char* at = line.data();
  const char* const end = at + line.size();
  unsigned char* const bytes = BytesOf(record);
  for (const FieldRule& rule : kFieldRules) {
    while (at < end && IsBlank(*at)) ++at;
    if (at == end) return false;
    const char* const begin = at;
    if (rule.capacity == 0) {
      unsigned value = 0;
      if (end - at > 2 && at[0] == '0' && (at[1] == 'x' || at[1] == 'X')) {
        at += 2;
        int digit = 0;
        while (at < end && (digit = HexadecimalDigitValue(*at)) >= 0) {
          value = value * 16 + static_cast<unsigned>(digit);
          if (value > 255) return false;
          ++at;
        }
        if (at == begin + 2) return false;
      } else {
        while (at < end && IsDecimalDigit(*at)) {
          value = value * 10 + static_cast<unsigned>(*at - '0');
          if (value > 255) return false;
          ++at;
        }
        if (at == begin) return false;
      }
      bytes[rule.offset] = static_cast<unsigned char>(value);
    } else {
      const char* text = at;
      if (*at == '"') {
        text = at + 1;
        at = static_cast<const char*>(std::memchr(text, '"', static_cast<std::size_t>(end - text)));
        if (at == nullptr) return false;
      } else {
        if (*at == '#') return false;
        while (at < end && !IsBlank(*at)) ++at;
      }
      const auto size = static_cast<std::size_t>(at - text);
      if (size > rule.capacity) return false;
      bytes[rule.offset] = static_cast<unsigned char>(size);
      std::memcpy(bytes + rule.offset + 1, text, size);
      if (*begin == '"') ++at;
    }
    if (at < end && !IsBlank(*at)) return false;
  }
  while (at < end && IsBlank(*at)) ++at;
  return at == end || *at == '#';
}

}  // namespace

ScheduleLine ParseScheduleLine(std::string_view line) {
  ScheduleLine result;
  if (ParseCommonLine(line, &result.record)) {
    result.kind = ScheduleLineKind::kEvent;
    return result;
  }
  return ParseScheduleLineInFull(line);
}

ScheduleLine ParseScheduleLineInFull(std::string_view line) {
  ScheduleLine result;
  bool carriage_return = false;
  std::size_t at = SkipBlanksNotingCarriageReturns(line, 0, &carriage_return);
  std::size_t index = 0;
  std::string error;
  for (; index < kFieldCount; ++index) {
    if (at == line.size() || line[at] == '#') break;
    RawField field;
    if (!TakeField(line, &at, kFieldRules[index].name, &field, &error) ||
        !StoreField(field, index, &result.record, &error)) {
      return Error(std::move(error), carriage_return);
    }
    at = SkipBlanksNotingCarriageReturns(line, at, &carriage_return);
  }
  if (index == 0) return result;
  if (index < kFieldCount) {
    return Error(std::string(kFieldRules[index].name) + ": missing: " + std::string(kSixFields),
                 carriage_return);
  }
  if (at < line.size() && line[at] != '#') {
    return Error("after the last run: " + QuoteForMessage(WordAt(line, at)) +
                     ": expected the end of the line or a comment (#)",
                 carriage_return);
  }
  result.kind = ScheduleLineKind::kEvent;
  return result;
}

namespace {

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
    std::memcpy(out, text.data(), shown);
    return out + shown;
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
    std::memcpy(out, text.data() + at, sequence);
    out += sequence;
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
  out = PutDecimal(out, record.Status);
  *out++ = ' ';
  out = PutText(out, bytes + offsetof(EventRecord, StartTime), kStartTimeCapacity);
  *out++ = ' ';
  out = PutDecimal(out, record.ErrorLevel);
  *out++ = ' ';
  *out++ = '0';
  *out++ = 'x';
  *out++ = kHexadecimalDigits[record.Days >> 4];
  *out++ = kHexadecimalDigits[record.Days & 0xF];
  *out++ = ' ';
  out = PutDecimal(out, record.Forced);
  *out++ = ' ';
  out = PutText(out, bytes + offsetof(EventRecord, LastRun), kLastRunCapacity);
  // What the listing shows of the status and the days, which the numbers
  // do not say at a glance.
  constexpr std::string_view kStatusCells[] = {" DEL", " ENA", " DIS"};
  for (const char c : std::string_view("  #")) *out++ = c;
  if (record.Status < 3) {
    std::memcpy(out, kStatusCells[record.Status].data(), 4);
    out += 4;
  }
  *out++ = ' ';
  constexpr char kDayLetters[] = "SMTWTFS";
  for (int bit = 6; bit >= 0; --bit)
    *out++ = (record.Days >> bit & 1) != 0 ? kDayLetters[6 - bit] : '-';
  *out++ = '\n';
  return static_cast<std::size_t>(out - line);
}
