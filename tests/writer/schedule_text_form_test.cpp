// The text form both ways: every record written as a line that reads back
// as the same 19 bytes, in the plain form wherever that says it all, and
// messages that show no byte a terminal would act on.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <random>
#include <string>

#include "events/event_record.h"
#include "support/event_writer.h"
#include "writer/form/dump_line.h"
#include "writer/form/schedule_line.h"
#include "writer/quoted.h"
#include "writer/record_bytes.h"

namespace {

using namespace std::string_literals;

EventRecord RecordOf(const std::string& bytes) {
  EventRecord record{};
  std::memcpy(&record, bytes.data(), sizeof record);
  return record;
}

std::string LineOf(const std::string& bytes) {
  char line[kLongestFormattedLine];
  return {line, FormatScheduleLine(RecordOf(bytes), line)};
}

// `bytes` with the byte at `offset` set to `value`.
std::string With(std::string bytes, std::size_t offset, unsigned char value) {
  bytes[offset] = static_cast<char>(value);
  return bytes;
}

TEST(ScheduleTextFormTest, RecordsArePrintedAsLines) {
  const std::string example = EncodeEventRecord({1, "00:30", 10, 0x7F, 0, "21.12.26"});
  struct Case {
    const char* name;
    std::string record;
    std::string line;
  };
  const Case cases[] = {
      // The plain form, with the listing's words for the status and the
      // days where it has them, and numbers where it has none.
      {"an event of the example", example, "ENA 00:30 10 XXXXXXX 0 21.12.26\n"},
      {"deleted, on Monday and Saturday, forced",
       EncodeEventRecord({0, "7:5", 255, 0x21, 9, "1.1.27"}), "DEL 7:5 255 -X----X 9 1.1.27\n"},
      {"an unknown status has no word, days with bit 7 no pattern",
       EncodeEventRecord({200, "a", 0, 0x80, 255, "b"}), "200 a 0 0x80 255 b\n"},
      {"empty texts", EncodeEventRecord({2, "", 0, 0, 0, ""}), "DIS \"\" 0 ------- 0 \"\"\n"},
      // Quoted where a word would not read back.
      {"blanks, a leading # and a quotation mark", EncodeEventRecord({1, "a b", 0, 0, 0, "#x\"y"}),
       "ENA \"a b\" 0 ------- 0 \"#x\"\\x22\"y\"\n"},
      {"UTF-8 as it is, a backslash as itself",
       EncodeEventRecord({1, "\xC3\xA9t\xC3\xA9", 0, 0, 0, "a\\x41"}),
       "ENA \xC3\xA9t\xC3\xA9 0 ------- 0 a\\x41\n"},
      // Bytes a terminal acts on, or that are not UTF-8, as \xNN.
      {"an escape sequence", EncodeEventRecord({1, "\x1B[2J", 0, 0, 0, "\t"}),
       "ENA \"\"\\x1B\"[2J\" 0 ------- 0 \"\"\\x09\n"},
      {"C1 controls raw and in UTF-8, and a lone byte above 127",
       EncodeEventRecord({1, "\x9B\xC2\x9B", 0, 0, 0, "\xE9t\xE9"}),
       "ENA \"\"\\x9B\\xC2\\x9B 0 ------- 0 \"\"\\xE9\"t\"\\xE9\n"},
      {"a right-to-left override and an isolate, which reorder what is read",
       EncodeEventRecord({1,
                          "\xE2\x80\xAE"
                          "1",
                          0, 0, 0,
                          "a\xE2\x81\xA6"
                          "b"}),
       "ENA \"\"\\xE2\\x80\\xAE\"1\" 0 ------- 0 \"a\"\\xE2\\x81\\xA6\"b\"\n"},
      // The field's unused bytes and an out-of-range length in /LENGTH.
      {"leftovers of a longer text",
       With(EncodeEventRecord({1, "7:00", 0, 0, 0, "1.1.27"}), 6, '0'),
       "ENA \"7:000\"/4 0 ------- 0 1.1.27\n"},
      {"a length beyond the field", With(example, 10, 200),
       "ENA 00:30 10 XXXXXXX 0 \"21.12.26\"/200\n"},
      {"a length beyond the field, over zero bytes",
       With(EncodeEventRecord({1, "", 0, 0, 0, ""}), 1, 6),
       "ENA \"\"\\x00\\x00\\x00\\x00\\x00/6 0 ------- 0 \"\"\n"},
      {"zero length, a leftover at the end", With(EncodeEventRecord({1, "", 0, 0, 0, ""}), 18, 'z'),
       "ENA \"\" 0 ------- 0 \"\"\\x00\\x00\\x00\\x00\\x00\\x00\\x00\"z\"/0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string line = LineOf(c.record);
    EXPECT_EQ(line, c.line);
    const ScheduleLine parsed = ParseScheduleLine(line.substr(0, line.size() - 1));
    ASSERT_EQ(parsed.kind, ScheduleLineKind::kEvent) << TextOf(parsed.error);
    EXPECT_EQ(BytesOf(parsed.record), c.record);
  }
}

// What the extended form adds: it takes nothing away, since each of its
// forms was refused before (a closing '"' followed by something other than
// a blank).
TEST(ScheduleTextFormTest, QuotedTextsGoOnWithEscapesAndALength) {
  struct Case {
    const char* line;
    std::string record;
  };
  const std::string zeros = EncodeEventRecord({1, "", 0, 0, 0, ""});
  const Case cases[] = {
      {"1 \"a\"\\x00\"b\" 0 0 0 \"\"", EncodeEventRecord({1, "a\0b"s, 0, 0, 0, ""})},
      {"1 \"\"\\x41\\x42\\x43\\x44\\x45 0 0 0 \"\"", EncodeEventRecord({1, "ABCDE", 0, 0, 0, ""})},
      {"1 \"\"\\xff\\xFf 0 0 0 \"\"", EncodeEventRecord({1, "\xFF\xFF", 0, 0, 0, ""})},
      {"1 \"a\"\"b\" 0 0 0 \"\"", EncodeEventRecord({1, "ab", 0, 0, 0, ""})},
      {"1 \"ab\"/0x1 0 0 0 \"\"", With(EncodeEventRecord({1, "a", 0, 0, 0, ""}), 3, 'b')},
      {"1 \"ab\"/4 0 0 0 \"\"", With(EncodeEventRecord({1, "ab", 0, 0, 0, ""}), 1, 4)},
      {"1 \"\"/255 0 0 0 \"\"/9", With(With(zeros, 1, 255), 10, 9)},
      // Inside '"' a backslash is itself, as it always was, and so is a
      // word's.
      {"1 \"a\\x41\" 0 0 0 ab/3", EncodeEventRecord({1, "a\\x41", 0, 0, 0, "ab/3"})},
      // An escape that ends the line, or the line before its CR LF.
      {"1 \"\" 0 0 0 \"b\"\\x41", EncodeEventRecord({1, "", 0, 0, 0, "bA"})},
      {"1 \"\" 0 0 0 \"b\"\\x41\r", EncodeEventRecord({1, "", 0, 0, 0, "bA"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ScheduleLine parsed = ParseScheduleLine(c.line);
    ASSERT_EQ(parsed.kind, ScheduleLineKind::kEvent) << TextOf(parsed.error);
    EXPECT_EQ(BytesOf(parsed.record), c.record);
  }
}

TEST(ScheduleTextFormTest, WrongEscapesAndLengthsAreNamed) {
  struct Case {
    const char* line;
    std::string error;
  };
  const Case cases[] = {
      {"1 \"a\"\\x4 0 0 0 b",
       "start time: \"a\"\\x4: expected \\x and two hexadecimal digits after the closing \""},
      {"1 \"a\"\\n 0 0 0 b",
       "start time: \"a\"\\n: expected \\x and two hexadecimal digits after the closing \""},
      {"1 \"a\"\\x41b 0 0 0 b", "start time: \"a\"\\x41b: expected a blank after \\xNN"},
      {"1 \"a\"/256 0 0 0 b", "start time: \"a\"/256: expected a length from 0 to 255 after /"},
      {"1 \"a\"/ 0 0 0 b", "start time: \"a\"/: expected a length from 0 to 255 after /"},
      {"1 \"a\"/1x 0 0 0 b", "start time: \"a\"/1x: expected a length from 0 to 255 after /"},
      {"1 \"a\"\\x41\"bcdef\" 0 0 0 b", "start time: \"aAbcdef\" has 7 bytes: expected at most 5"},
      {"1 \"\"\\x1B\\x1B\\x1B\\x1B\\x1B\\x1B/2 0 0 0 b",
       "start time: \"\\x1B\\x1B\\x1B\\x1B\\x1B\\x1B\" has 6 bytes: expected at most 5"},
      {"1 a \"\"\\x31 0 0 b", "level: \"1\": a number is written without quotation marks"},
      {"1 a 0 \"1\"/1 0 b",
       "days: \"1\": expected a number from 0 to 255 (decimal, or hexadecimal after 0x)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ScheduleLine parsed = ParseScheduleLine(c.line);
    EXPECT_EQ(parsed.kind, ScheduleLineKind::kError);
    EXPECT_EQ(TextOf(parsed.error), c.error);
  }
}

// Lines that end in CR alone run together; the message says why.
TEST(ScheduleTextFormTest, ACarriageReturnInsideALineIsNamed) {
  const std::string hint =
      " (after a carriage return (CR) inside the line: lines end in LF or CR LF, never in a CR "
      "alone)";
  EXPECT_EQ(TextOf(ParseScheduleLine("1 a 1 1 1 b\r2 c 2 2 2 d\r").error),
            "after the last run: \"2\": expected the end of the line or a comment (#)" + hint);
  EXPECT_EQ(TextOf(ParseScheduleLine("1 a 1\r1 1 b c\r").error),
            "after the last run: \"c\": expected the end of the line or a comment (#)" + hint);
  // A CR among the blanks of a right line, or at the end of a wrong one,
  // is only a blank.
  EXPECT_EQ(ParseScheduleLine("1 a\r1 1 1 b").kind, ScheduleLineKind::kEvent);
  EXPECT_EQ(TextOf(ParseScheduleLine("1 a 1 1 1 b c\r").error),
            "after the last run: \"c\": expected the end of the line or a comment (#)");
  // Nor is the CR of a CR LF line end, after which the line is missing a
  // field.
  EXPECT_EQ(TextOf(ParseScheduleLine("1 a 1 1 1\r").error),
            "last run: missing: expected six fields (status, start time, level, days, forced, "
            "last run)");
}

// Every byte a terminal acts on, or that no UTF-8 decoder takes, is shown
// as \xNN in a message; every other character as it is.
TEST(ScheduleTextFormTest, MessagesShowNoByteATerminalActsOn) {
  struct Case {
    std::string text;
    std::string shown;
  };
  std::vector<Case> cases;
  cases.reserve(0x20 + 1 + 0x80 + 0x20);  // the runs of bytes below, before the invalid forms
  const auto escape = [](unsigned byte) {
    char text[5];
    (void)std::snprintf(text, sizeof text, "\\x%02X", byte);
    return std::string(text);
  };
  for (unsigned byte = 0; byte < 0x20; ++byte)
    cases.push_back({std::string(1, static_cast<char>(byte)), escape(byte)});
  cases.push_back({"\x7F", "\\x7F"});
  for (unsigned byte = 0x80; byte < 0x100; ++byte) {
    cases.push_back({std::string(1, static_cast<char>(byte)), escape(byte)});  // alone, never UTF-8
  }
  for (unsigned second = 0x80; second < 0xA0; ++second) {  // U+0080 to U+009F
    cases.push_back({"\xC2"s + static_cast<char>(second), "\\xC2" + escape(second)});
  }
  const Case invalid[] = {
      {"\xC0\x80", "\\xC0\\x80"},                    // overlong
      {"\xC1\xBF", "\\xC1\\xBF"},                    // overlong
      {"\xE0\x80\x80", "\\xE0\\x80\\x80"},           // overlong
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},           // a surrogate
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
      {"\xF5\x80\x80\x80", "\\xF5\\x80\\x80\\x80"},
      {"\xE2\x82", "\\xE2\\x82"},  // cut short
      {"a\xC3", "a\\xC3"},
      // Bidirectional embeddings, overrides and isolates, which reorder
      // what a person reads; their neighbours stay.
      {"\xE2\x80\xAA", "\\xE2\\x80\\xAA"},
      {"\xE2\x80\xAE", "\\xE2\\x80\\xAE"},
      {"\xE2\x81\xA6", "\\xE2\\x81\\xA6"},
      {"\xE2\x81\xA9", "\\xE2\\x81\\xA9"},
      {"\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA",
       "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA"},
      // What stays: printable ASCII and UTF-8 from U+00A0 up.
      {"a ~", "a ~"},
      {"\xC2\xA0\xC3\xA9", "\xC2\xA0\xC3\xA9"},
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  cases.insert(cases.end(), std::begin(invalid), std::end(invalid));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(Quoted(c.text), "\"" + c.shown + "\"");
    // In a text's message.
    const std::string text = c.text + "123456";
    EXPECT_EQ(TextOf(ParseScheduleLine("1 \"" + text + "\" 0 0 0 b").error),
              "start time: \"" + c.shown + "123456\" has " + std::to_string(text.size()) +
                  " bytes: expected at most 5");
  }
}

// The property: any 19 bytes, printed as a line, read back as the same 19
// bytes; the line is never longer than its bound and holds nothing a
// terminal would act on.
TEST(ScheduleTextFormTest, EveryRecordReadsBackAsItsBytes) {
  constexpr int kRecords = 200000;
  // A fixed seed, so that a failing record is made again on the next run.
  std::mt19937 random(25);  // NOLINT(cert-msc32-c,cert-msc51-cpp,bugprone-random-generator-seed)
  // Bytes that the text form treats apart come often.
  const std::string telling = " \"#\\/x\t\r\n\x1B\x7F\x80\x9B\xC2\xC3\xA9\xE2\xF0\xFF\0"s;
  std::uniform_int_distribution<int> any_byte(0, 255);
  std::uniform_int_distribution<int> kind(0, 3);
  for (int i = 0; i < kRecords; ++i) {
    std::string record(kEventRecordSize, '\0');
    for (char& byte : record) {
      switch (kind(random)) {
        case 0: byte = static_cast<char>(any_byte(random)); break;
        case 1: byte = telling[static_cast<std::size_t>(any_byte(random)) % telling.size()]; break;
        case 2: byte = static_cast<char>('0' + any_byte(random) % 10); break;
        default: byte = '\0'; break;
      }
    }
    // Mostly lengths the fields hold.
    if (kind(random) != 0) record[1] = static_cast<char>(any_byte(random) % 6);
    if (kind(random) != 0) record[10] = static_cast<char>(any_byte(random) % 9);
    const std::string line = LineOf(record);
    ASSERT_LE(line.size(), kLongestFormattedLine);
    ASSERT_EQ(line.back(), '\n');
    const std::string body = line.substr(0, line.size() - 1);
    ASSERT_TRUE(ShowsAsItIs(body)) << "a byte a terminal acts on in: " << Quoted(body);
    const ScheduleLine parsed = ParseScheduleLine(body);
    ASSERT_EQ(parsed.kind, ScheduleLineKind::kEvent)
        << Quoted(body, EscapedBytes::kControl, 200) << ": " << TextOf(parsed.error);
    ASSERT_EQ(BytesOf(parsed.record), record) << Quoted(body, EscapedBytes::kControl, 200);
  }
}

}  // namespace
