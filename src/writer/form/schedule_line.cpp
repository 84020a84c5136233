// Reading one line of a schedule written as text.
#include "writer/form/schedule_line.h"

#include <cstddef>
#include <cstdint>

#include "writer/form/listing_words.h"

namespace {

constexpr std::string_view kSixFields =
    "expected six fields (status, start time, level, days, forced, last run)";

// What a byte field takes besides a number: the listing's word for it.
enum class ListingWord {
  kNone,
  kStatusName,  // ENA, DIS, DEL
  kDayPattern,  // -XXXXX- or -MTWTF-
};

// Each field is a number or a text of the record, at its offset in it.
struct FieldRule {
  std::string_view name;
  std::size_t offset;
  std::size_t capacity;  // texts only; 0 for a number
  ListingWord word = ListingWord::kNone;
};

// In the order of the line, which is the order of the record.
constexpr FieldRule kFieldRules[] = {
    {"status", offsetof(EventRecord, Status), 0, ListingWord::kStatusName},
    {"start time", offsetof(EventRecord, StartTime), kStartTimeCapacity},
    {"level", offsetof(EventRecord, ErrorLevel), 0},
    {"days", offsetof(EventRecord, Days), 0, ListingWord::kDayPattern},
    {"forced", offsetof(EventRecord, Forced), 0},
    {"last run", offsetof(EventRecord, LastRun), kLastRunCapacity},
};

// A byte field's word, where its rule takes one: false for any other word.
bool ReadListingWord(ListingWord word, std::string_view written, std::uint8_t* value) {
  switch (word) {
    case ListingWord::kNone: return false;
    case ListingWord::kStatusName: return ReadStatusName(written, value);
    case ListingWord::kDayPattern: return ReadDayPattern(written, value);
  }
  return false;
}
constexpr std::size_t kFieldCount = sizeof kFieldRules / sizeof kFieldRules[0];

unsigned char* BytesOf(EventRecord* record) { return reinterpret_cast<unsigned char*>(record); }

// Every blank is at most ' ', which most bytes of a line are not: one
// comparison for them.
bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= ' ' && (c == ' ' || c == '\t' || c == '\r');
}

// The `count` bytes of `text` from `at`, or as many as there are: a
// view's own substr would check `at` with an exception.
std::string_view Slice(std::string_view text, std::size_t at,
                       std::size_t count = std::string_view::npos) {
  const std::size_t rest = text.size() - at;
  return {text.data() + at, count < rest ? count : rest};
}

std::string_view WordAt(std::string_view line, std::size_t at) {
  std::size_t end = at;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  return Slice(line, at, end - at);
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

int HexadecimalDigitValue(char c) {
  if (IsDecimalDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A number read a byte at a time: decimal digits, or "0x" and hexadecimal
// digits; leading zeros mean nothing in either. Both readings go on side by
// side, since only the length says which one the digits are.
struct NumberReading {
  std::size_t count = 0;
  bool hexadecimal_prefix = false;
  bool decimal_right = true;
  bool hexadecimal_right = true;
  unsigned decimal = 0;
  unsigned hexadecimal = 0;
};

void ReadDigit(NumberReading* reading, char c) {
  const std::size_t at = reading->count++;
  if (reading->decimal_right) {
    reading->decimal = reading->decimal * 10 + static_cast<unsigned>(c - '0');
    reading->decimal_right = IsDecimalDigit(c) && reading->decimal <= 255;
  }
  if (at == 0) {
    reading->hexadecimal_prefix = c == '0';
  } else if (at == 1) {
    reading->hexadecimal_prefix = reading->hexadecimal_prefix && (c == 'x' || c == 'X');
  } else if (reading->hexadecimal_right) {
    const int digit = HexadecimalDigitValue(c);
    reading->hexadecimal = reading->hexadecimal * 16 + static_cast<unsigned>(digit);
    reading->hexadecimal_right = digit >= 0 && reading->hexadecimal <= 255;
  }
}

bool NumberRead(const NumberReading& reading, std::uint8_t* value) {
  const bool hexadecimal = reading.count > 2 && reading.hexadecimal_prefix;
  if (hexadecimal ? !reading.hexadecimal_right : reading.count == 0 || !reading.decimal_right) {
    return false;
  }
  *value = static_cast<std::uint8_t>(hexadecimal ? reading.hexadecimal : reading.decimal);
  return true;
}

bool ParseByte(std::string_view digits, std::uint8_t* value) {
  NumberReading reading;
  for (const char c : digits) ReadDigit(&reading, c);
  return NumberRead(reading, value);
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

// The bytes that a quoted text's parts stand for, one by one to `take`;
// returns how many there are.
template <typename Take>
std::size_t DecodeQuotedParts(std::string_view parts, Take take) {
  std::size_t count = 0;
  std::size_t at = 0;
  while (at < parts.size()) {
    if (parts[at] == '\\') {
      take(static_cast<char>(HexadecimalDigitValue(parts[at + 2]) * 16 +
                             HexadecimalDigitValue(parts[at + 3])));
      ++count;
      at += 4;
      continue;
    }
    const std::size_t close = parts.find('"', at + 1);
    for (std::size_t i = at + 1; i < close; ++i) take(parts[i]);
    count += close - at - 1;
    at = close + 1;
  }
  return count;
}

// The first bytes of a text, as many as a message can show and a few more
// to tell a sequence's end by, and how many it has in all.
struct TextStart {
  char bytes[kShownBytes + kLongestShownSequence];
  std::size_t kept = 0;
  std::size_t size = 0;
};
std::string_view ViewOf(const TextStart& start) { return {start.bytes, start.kept}; }

TextStart StartOfText(const RawField& field) {
  TextStart start;
  if (!field.quoted) {
    start.size = field.written.size();
    start.kept = start.size < sizeof start.bytes ? start.size : sizeof start.bytes;
    for (std::size_t i = 0; i < start.kept; ++i) start.bytes[i] = field.written[i];
    return start;
  }
  start.size = DecodeQuotedParts(field.quoted_parts, [&](char byte) {
    if (start.kept < sizeof start.bytes) start.bytes[start.kept++] = byte;
  });
  return start;
}

// Takes the field that begins at `at`, which is not a blank. Returns false,
// with `error` set, when a quoted text is not closed, has a wrong \x or
// /LENGTH, or is followed by something other than a blank.
bool TakeField(std::string_view line, std::size_t* at, std::string_view name, RawField* field,
               MessageText* error) {
  const std::size_t begin = *at;
  if (line[begin] != '"') {
    field->written = WordAt(line, begin);
    *at = begin + field->written.size();
    return true;
  }
  const auto fail = [&](std::string_view shown, std::string_view expected) {
    AppendText(error, name);
    AppendText(error, ": ");
    AppendExcerpt(error, shown);
    AppendText(error, ": ");
    AppendText(error, expected);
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
        AppendText(error, name);
        AppendText(error, ": the quotation mark at column ");
        AppendNumber(error, end + 1);
        AppendText(error, ": its closing quotation mark is missing");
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
  field->quoted_parts = Slice(line, begin, end - begin);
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
  field->written = Slice(line, begin, end - begin);
  *at = end;
  return true;
}

// Checks one field against its rule and stores it; false with `error` set
// when it does not fit.
bool StoreField(const RawField& field, std::size_t index, EventRecord* record, MessageText* error) {
  const FieldRule& rule = kFieldRules[index];
  unsigned char* const bytes = BytesOf(record) + rule.offset;
  if (rule.capacity == 0) {
    std::uint8_t value = 0;
    if (!field.quoted &&
        (ParseByte(field.written, &value) || ReadListingWord(rule.word, field.written, &value))) {
      *bytes = value;
      return true;
    }
    AppendText(error, rule.name);
    AppendText(error, ": ");
    AppendQuoted(error, ViewOf(StartOfText(field)), EscapedBytes::kAllButPrintable);
    if (field.quoted && !field.has_length) {
      NumberReading reading;
      (void)DecodeQuotedParts(field.quoted_parts, [&](char byte) { ReadDigit(&reading, byte); });
      if (NumberRead(reading, &value)) {
        AppendText(error, ": a number is written without quotation marks");
        return false;
      }
    }
    AppendText(error, ": expected a number from 0 to 255 (decimal, or hexadecimal after 0x)");
    return false;
  }
  std::size_t size = field.written.size();
  if (field.quoted) {
    size = DecodeQuotedParts(field.quoted_parts, [&, stored = std::size_t{0}](char byte) mutable {
      if (stored < rule.capacity) bytes[1 + stored++] = static_cast<unsigned char>(byte);
    });
  } else if (size <= rule.capacity) {
    for (std::size_t i = 0; i < size; ++i)
      bytes[1 + i] = static_cast<unsigned char>(field.written[i]);
  }
  if (size > rule.capacity) {
    AppendText(error, rule.name);
    AppendText(error, ": ");
    AppendQuoted(error, ViewOf(StartOfText(field)));
    AppendText(error, " has ");
    AppendNumber(error, size);
    AppendText(error, " bytes: expected at most ");
    AppendNumber(error, rule.capacity);
    return false;
  }
  *bytes = field.has_length ? field.length : static_cast<unsigned char>(size);
  return true;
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

// Reads the fields into `result`; false, with the error begun, for a wrong
// line.
bool ReadFields(std::string_view line, ScheduleLine* result, bool* carriage_return) {
  std::size_t at = SkipBlanksNotingCarriageReturns(line, 0, carriage_return);
  std::size_t index = 0;
  for (; index < kFieldCount; ++index) {
    if (at == line.size() || line[at] == '#') break;
    RawField field;
    if (!TakeField(line, &at, kFieldRules[index].name, &field, &result->error) ||
        !StoreField(field, index, &result->record, &result->error)) {
      return false;
    }
    at = SkipBlanksNotingCarriageReturns(line, at, carriage_return);
  }
  if (index == 0) return true;
  if (index < kFieldCount) {
    AppendText(&result->error, kFieldRules[index].name);
    AppendText(&result->error, ": missing: ");
    AppendText(&result->error, kSixFields);
    return false;
  }
  if (at < line.size() && line[at] != '#') {
    AppendText(&result->error, "after the last run: ");
    AppendQuoted(&result->error, WordAt(line, at));
    AppendText(&result->error, ": expected the end of the line or a comment (#)");
    return false;
  }
  result->kind = ScheduleLineKind::kEvent;
  return true;
}

}  // namespace

ScheduleLine ParseScheduleLine(std::string_view line) {
  // One result, filled where it is returned: the caller's own.
  ScheduleLine result;
  bool carriage_return = false;
  if (!ReadFields(line, &result, &carriage_return)) {
    result.kind = ScheduleLineKind::kError;
    result.record = EventRecord{};
    // A file whose lines end in CR alone reads as one line, its fields run
    // on past the first CR; say so, since nothing else in the message would.
    if (carriage_return) {
      AppendText(&result.error,
                 " (after a carriage return (CR) inside the line: lines end in LF or CR LF, never "
                 "in a CR alone)");
    }
  }
  return result;
}
