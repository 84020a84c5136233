// The record writer's reading of a schedule line: what each field may be,
// and what an error says about a line that is wrong.
#include "writer/form/schedule_line.h"

#include <gtest/gtest.h>

#include <string>

#include "support/event_writer.h"
#include "writer/record_bytes.h"

namespace {

TEST(ScheduleTextTest, EventLinesGiveTheirRecords) {
  struct Case {
    const char* name;
    const char* line;
    EventFields fields;
  };
  const Case cases[] = {
      {"a line of the example schedule",
       "1        02:00  20    0x3E  0      21.12.26",
       {1, "02:00", 20, 0x3E, 0, "21.12.26"}},
      {"leading zeros are decimal", "010 08:00 010 08 09 x", {10, "08:00", 10, 8, 9, "x"}},
      {"hexadecimal in either case", "0x0 a 0XfF 0x7f 0x00 b", {0, "a", 255, 127, 0, "b"}},
      {"the largest numbers", "255 a 255 255 255 b", {255, "a", 255, 255, 255, "b"}},
      {"a trailing comment",
       "1 08:00 5 62 0 21.12.26 # weekdays",
       {1, "08:00", 5, 62, 0, "21.12.26"}},
      {"a comment right after the last field", "1 a 5 62 0 b #x", {1, "a", 5, 62, 0, "b"}},
      {"a # inside a text is a character", "1 1#2 5 62 0 a#", {1, "1#2", 5, 62, 0, "a#"}},
      {"empty texts", "2 \"\" 0 0 1 \"\"", {2, "", 0, 0, 1, ""}},
      {"quoted texts may hold blanks and begin with #",
       "1 \"# 1\" 0 0 0 \"a b\tc\"",
       {1, "# 1", 0, 0, 0, "a b\tc"}},
      {"texts that fill their fields", "1 12:34 0 0 0 31.12.99", {1, "12:34", 0, 0, 0, "31.12.99"}},
      {"bytes above 127 stand for themselves",
       "3 \xE9t\xE9 42 1 0 \x80\xFF",
       {3, "\xE9t\xE9", 42, 1, 0, "\x80\xFF"}},
      {"tabs and a carriage return are blanks",
       "\t1\t08:00\t5\t62\t0\t21.12.26\r",
       {1, "08:00", 5, 62, 0, "21.12.26"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScheduleLine parsed = ParseScheduleLine(c.line);
    ASSERT_EQ(parsed.kind, ScheduleLineKind::kEvent) << TextOf(parsed.error);
    EXPECT_EQ(BytesOf(parsed.record), EncodeEventRecord(c.fields));
  }
}

TEST(ScheduleTextTest, BlankAndCommentLinesGiveNothing) {
  for (const char* line : {"", "   ", "\t\r", "# status start level", "   # indented"}) {
    SCOPED_TRACE(line);
    const ScheduleLine parsed = ParseScheduleLine(line);
    EXPECT_EQ(parsed.kind, ScheduleLineKind::kNothing);
    EXPECT_EQ(TextOf(parsed.error), "");
  }
}

TEST(ScheduleTextTest, WrongLinesNameTheFieldAndWhatWasExpected) {
  struct Case {
    const char* line;
    std::string error;
  };
  const std::string number = ": expected a number from 0 to 255 (decimal, or hexadecimal after 0x)";
  const std::string six =
      ": missing: expected six fields (status, start time, level, days, forced, last run)";
  const Case cases[] = {
      // Numbers.
      {"256 a 0 0 0 b", "status: \"256\"" + number},
      {"1 a 300 0 0 b", "level: \"300\"" + number},
      {"1 a 0 0x100 0 b", "days: \"0x100\"" + number},
      {"1 a 0 0 -1 b", "forced: \"-1\"" + number},
      {"1 a 0 1e 0 b", "days: \"1e\"" + number},
      {"1 a 0 0x 0 b", "days: \"0x\"" + number},
      {"1 a 0 0x1g 0 b", "days: \"0x1g\"" + number},
      {"1 a 00000000000000000000256 0 0 b", "level: \"00000000000000000000256\"" + number},
      // Quoted: a text, not a number, and the message says so.
      {"\"1\" a 0 0 0 b", "status: \"1\": a number is written without quotation marks"},
      {"1 a \"0x10\" 0 0 b", "level: \"0x10\": a number is written without quotation marks"},
      {"\"a\" a 0 0 0 b", "status: \"a\"" + number},
      {"\"\" a 0 0 0 b", "status: \"\"" + number},
      // Texts longer than their fields: refused, never cut.
      {"1 08:000 0 0 0 b", "start time: \"08:000\" has 6 bytes: expected at most 5"},
      {"1 a 0 0 0 21.12.2026", "last run: \"21.12.2026\" has 10 bytes: expected at most 8"},
      {"1 \"a b c d\" 0 0 0 b", "start time: \"a b c d\" has 7 bytes: expected at most 5"},
      // Quotation marks.
      // An unclosed mark: where it is, never the rest of the line with one
      // mark too few. Its column counts from 1, blanks before it included.
      {"1 \"ab 0 0 0 b",
       "start time: the quotation mark at column 3: its closing quotation mark "
       "is missing"},
      {"1\t  \"a\"\\x41\"b 0 0 0 c",
       "start time: the quotation mark at column 12: its closing quotation mark is missing"},
      {"1 a 0 0 0 \"21.12.26",
       "last run: the quotation mark at column 11: its closing quotation mark is missing"},
      {"1 \"ab\"c 0 0 0 b", "start time: \"ab\"c: expected a blank after the closing \""},
      // Too few fields, and too many.
      {"1", "start time" + six},
      {"1 a 0 0 0", "last run" + six},
      {"1 a 0 # the rest is a comment", "days" + six},
      // A # that begins the last run begins a comment, as in any field.
      {"1 a 0 0 0 #b", "last run" + six},
      {"1 a 0 0 0 #", "last run" + six},
      {"1 a 0 0 0 b c", "after the last run: \"c\": expected the end of the line or a comment (#)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const ScheduleLine parsed = ParseScheduleLine(c.line);
    EXPECT_EQ(parsed.kind, ScheduleLineKind::kError);
    EXPECT_EQ(TextOf(parsed.error), c.error);
  }
}

// What an error shows of the line: never a byte that would cut the message
// short or hide in it, never more than kShownBytes of it, and the length of
// a text in the bytes that its limit counts.
TEST(ScheduleTextTest, ErrorsShowTheLineEscapedAndCut) {
  using namespace std::string_literals;
  const std::string number = ": expected a number from 0 to 255 (decimal, or hexadecimal after 0x)";
  const std::string forty(40, 'a');
  struct Case {
    const char* name;
    std::string line;
    std::string error;
  };
  const Case cases[] = {
      // Control bytes, in texts and numbers alike.
      {"a NUL in a text", "1 \"a\0b c d\" 0 0 0 b"s,
       "start time: \"a\\x00b c d\" has 7 bytes: expected at most 5"},
      {"a tab in a quoted text", "1 \"a\tb cd\" 0 0 0 b",
       "start time: \"a\\x09b cd\" has 6 bytes: expected at most 5"},
      {"an escape and a delete in a number", "1 a \x1B[1\x7F 0 0 b",
       "level: \"\\x1B[1\\x7F\"" + number},
      // A number holds ASCII alone: a byte-order mark, a no-break space.
      {"a byte-order mark before a number",
       "\xEF\xBB\xBF"
       "1 a 0 0 0 b",
       "status: \"\\xEF\\xBB\\xBF"
       "1\"" +
           number},
      {"a no-break space in a number",
       "1 a 0 1\xC2\xA0"
       "2 0 b",
       "days: \"1\\xC2\\xA0"
       "2\"" +
           number},
      // A text's limit counts bytes; its UTF-8 stays readable.
      {"five letters of two bytes each", "1 \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 0 0 0 b",
       "start time: \"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\" has 10 bytes: expected at most 5"},
      // Long fields are cut after 40 bytes, never inside a UTF-8 sequence.
      {"a text of 41 bytes", "1 a 0 0 0 " + forty + "b",
       "last run: \"" + forty + "\"... has 41 bytes: expected at most 8"},
      {"a text of 40 bytes is shown whole", "1 a 0 0 0 " + forty,
       "last run: \"" + forty + "\" has 40 bytes: expected at most 8"},
      {"a text of two megabytes", "1 " + std::string(2000000, 'x') + " 0 0 0 b",
       "start time: \"" + std::string(40, 'x') + "\"... has 2000000 bytes: expected at most 5"},
      {"a letter across the cut", "1 a 0 0 0 " + std::string(39, 'a') + "\xC3\xA9",
       "last run: \"" + std::string(39, 'a') + "\"... has 41 bytes: expected at most 8"},
      {"a long number", "1 a " + std::string(50, '0') + "256 0 0 b",
       "level: \"" + std::string(40, '0') + "\"..." + number},
      {"a long word after the last run", "1 a 0 0 0 b " + std::string(50, 'c'),
       "after the last run: \"" + std::string(40, 'c') +
           "\"...: expected the end of the line or a comment (#)"},
      {"a long unclosed text", "1 \"" + std::string(50, 'd'),
       "start time: the quotation mark at column 3: its closing quotation mark is missing"},
      {"a NUL after a closing mark", "1 \"a\"\0 0 0 0 b"s,
       "start time: \"a\"\\x00: expected a blank after the closing \""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScheduleLine parsed = ParseScheduleLine(c.line);
    EXPECT_EQ(parsed.kind, ScheduleLineKind::kError);
    EXPECT_EQ(TextOf(parsed.error), c.error);
    EXPECT_EQ(TextOf(parsed.error).find('\0'), std::string::npos);
  }
}

// What the listing shows of the status and the days is taken back in
// place of the number, in the field it belongs to and written as the
// listing or the dump's comment writes it; anything else is a wrong
// number, as before.
TEST(ScheduleTextTest, TheListingsWordsAreTakenForTheStatusAndTheDays) {
  struct Taken {
    const char* line;
    std::uint8_t status;
    std::uint8_t days;
  };
  const Taken taken[] = {
      {"ENA a 0 -XXXXX- 0 b", 1, 0x3E}, {"DIS a 0 -MTWTF- 0 b", 2, 0x3E},
      {"DEL a 0 XXXXXXX 0 b", 0, 0x7F}, {"ENA a 0 SMTWTFS 0 b", 1, 0x7F},
      {"ENA a 0 ------- 0 b", 1, 0x00}, {"ENA a 0 X-----S 0 b", 1, 0x41},
      {"ENA a 0 S-----X 0 b", 1, 0x41}, {"200 a 0 0x80 0 b", 200, 0x80},
      {"1 a 0 ------X 0 b", 1, 0x01},
  };
  for (const Taken& c : taken) {
    SCOPED_TRACE(c.line);
    const ScheduleLine parsed = ParseScheduleLine(c.line);
    ASSERT_EQ(parsed.kind, ScheduleLineKind::kEvent) << TextOf(parsed.error);
    EXPECT_EQ(BytesOf(parsed.record), EncodeEventRecord({c.status, "a", 0, c.days, 0, "b"}));
  }
  const std::string number = ": expected a number from 0 to 255 (decimal, or hexadecimal after 0x)";
  struct Refused {
    const char* line;
    std::string error;
  };
  const Refused refused[] = {
      {"ena a 0 0 0 b", "status: \"ena\"" + number},
      {"ENABLED a 0 0 0 b", "status: \"ENABLED\"" + number},
      {"-MTWTF- a 0 0 0 b", "status: \"-MTWTF-\"" + number},
      {"1 a ENA 0 0 b", "level: \"ENA\"" + number},
      {"1 a 0 ENA 0 b", "days: \"ENA\"" + number},
      {"1 a 0 -xxxxx- 0 b", "days: \"-xxxxx-\"" + number},
      {"1 a 0 XXXXXXXX 0 b", "days: \"XXXXXXXX\"" + number},
      {"1 a 0 XXXXXX 0 b", "days: \"XXXXXX\"" + number},
      {"1 a 0 MTWTFSS 0 b", "days: \"MTWTFSS\"" + number},
      {"1 a 0 1 -XXXXX- b", "forced: \"-XXXXX-\"" + number},
      {"\"ENA\" a 0 0 0 b", "status: \"ENA\"" + number},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.line);
    const ScheduleLine parsed = ParseScheduleLine(c.line);
    EXPECT_EQ(parsed.kind, ScheduleLineKind::kError);
    EXPECT_EQ(TextOf(parsed.error), c.error);
  }
}

}  // namespace
