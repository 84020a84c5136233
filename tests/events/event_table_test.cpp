// Rows of the event table, byte for byte, from records the writer encodes.
#include "events/event_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "support/event_writer.h"

namespace {

EventRecord RecordFrom(const std::string& bytes) {
  EventRecord record;
  std::memcpy(&record, bytes.data(), sizeof record);
  return record;
}

// A row as the program puts it, with the cell ends it gives for it.
struct EventRow {
  std::string text;
  RowCellEnds cell_ends;
};
EventRow RenderEventRow(const EventRecord& record) {
  char text[kMaxRowLength];
  const std::size_t length = PutEventRow(record, text);
  return {std::string(text, length), CellEnds(record)};
}

// A row as written: the cells one after another, without the line end.
std::string RowFor(const std::string& record_bytes) {
  const std::string line = RenderEventRow(RecordFrom(record_bytes)).text;
  EXPECT_TRUE(line.ends_with("\r\n")) << line;
  return line.substr(0, line.size() - 2);
}

// The heading's words stand over the cells of a full row as the program
// writes it, each word from the first column of its cell, with nothing
// but spaces between them; the heading is as long as that row.
TEST(EventTableTest, HeadingStandsOverTheCellsOfAFullRow) {
  const EventRow row =
      RenderEventRow(RecordFrom(EncodeEventRecord({1, "08:00", 5, 127, 1, "21.12.26"})));
  struct Word {
    std::string_view text;
    RowCell cell;  // the cell it heads
  };
  const Word words[] = {
      {"STA", RowCell::kStatus},   {"Start", RowCell::kStartTime}, {"EL", RowCell::kErrorLevel},
      {"SMTWTFS", RowCell::kDays}, {"Forced", RowCell::kForced},   {"Last Run", RowCell::kLastRun},
  };
  const std::size_t row_length = row.text.size() - 2;  // without the line end
  std::string expected(row_length, ' ');
  for (const Word& word : words) {
    const auto cell = static_cast<std::size_t>(word.cell);
    const std::size_t begin = cell == 0 ? 0 : row.cell_ends[cell - 1];
    ASSERT_LE(begin + word.text.size(), row_length) << word.text;
    expected.replace(begin, word.text.size(), word.text);
  }
  EXPECT_EQ(std::string(kHeadingLine), expected);
}

TEST(EventTableTest, RuleLine) {
  EXPECT_EQ(std::string(TextView(RuleLine())), std::string(44, '-'));
}

TEST(EventTableTest, ForcedTextIsSevenCharacters) {
  EXPECT_EQ(std::string(TextView(ForcedText(0))), "       ");
  EXPECT_EQ(std::string(TextView(ForcedText(1))), " ****  ");
  EXPECT_EQ(std::string(TextView(ForcedText(255))), " ****  ");
}

TEST(EventTableTest, RowsFromFields) {
  struct Case {
    const char* name;
    EventFields fields;
    std::string expected;
  };
  const Case cases[] = {
      {"full row lines up under the heading",
       {1, "08:00", 5, 127, 1, "21.12.26"},
       "ENA 08:00 005 XXXXXXX  ****   21.12.26"},
      {"disabled", {2, "23:59", 7, 0, 0, "01.01.80"}, "DIS 23:59 007 -------         01.01.80"},
      {"deleted records are listed too",
       {0, "12:00", 255, 65, 0, "31.12.99"},
       "DEL 12:00 255 X-----X         31.12.99"},
      {"unknown status: no status cell", {3, "12:00", 0, 1, 0, "x"}, "12:00 000 ------X         x"},
      {"status 255", {255, "1", 10, 64, 0, "y"}, "1 010 X------         y"},
      {"bit 7 of Days never shows", {1, "a", 100, 128, 0, "b"}, "ENA a 100 -------         b"},
      {"empty start time", {1, "", 1, 2, 0, "x"}, "ENA  001 -----X-         x"},
      {"empty last run ends after the forced cell's space",
       {1, "07:30", 1, 2, 2, ""},
       "ENA 07:30 001 -----X-  ****   "},
      {"bytes above 127 pass unchanged",
       {1, "\xB0\xB1\xFF", 1, 0, 0, "\x80\xE9"},
       "ENA \xB0\xB1\xFF 001 -------         \x80\xE9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RowFor(EncodeEventRecord(c.fields)), c.expected);
  }
}

TEST(EventTableTest, StoredLengthDecidesWhatShows) {
  struct Case {
    const char* name;
    std::size_t offset;  // byte of the record to overwrite
    char value;
    std::string expected;
  };
  // Starts from a record whose fields are full, then damages one byte.
  const std::string full = EncodeEventRecord({1, "ABCDE", 9, 127, 0, "12345678"});
  const Case cases[] = {
      {"leftovers past a shorter start time", 1, 2, "ENA AB 009 XXXXXXX         12345678"},
      {"leftovers past a shorter last run", 10, 3, "ENA ABCDE 009 XXXXXXX         123"},
      {"start time length 0", 1, 0, "ENA  009 XXXXXXX         12345678"},
      {"start time length above capacity", 1, 6, "ENA ABCDE 009 XXXXXXX         12345678"},
      {"start time length 255", 1, '\xFF', "ENA ABCDE 009 XXXXXXX         12345678"},
      {"last run length above capacity", 10, 9, "ENA ABCDE 009 XXXXXXX         12345678"},
      {"last run length 255", 10, '\xFF', "ENA ABCDE 009 XXXXXXX         12345678"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string record = full;
    record[c.offset] = c.value;
    EXPECT_EQ(RowFor(record), c.expected);
  }
}

TEST(EventTableTest, CellsAreTheWriteOperations) {
  const EventRow row =
      RenderEventRow(RecordFrom(EncodeEventRecord({2, "09:15", 42, 62, 1, "22.12.26"})));
  const char* const expected[kRowCellCount] = {
      "DIS ", "09:15", " ", "042", " ", "-XXXXX-", " ", " ****  ", " ", "22.12.26\r\n"};
  std::size_t begin = 0;
  for (std::size_t i = 0; i < kRowCellCount; ++i) {
    SCOPED_TRACE(i);
    ASSERT_GE(row.cell_ends[i], begin);
    EXPECT_EQ(row.text.substr(begin, row.cell_ends[i] - begin), expected[i]);
    begin = row.cell_ends[i];
  }
  EXPECT_EQ(begin, row.text.size());
}

// The cells are as wide as the table of widths says when every field is at
// its widest, and as narrow as their fields when those are short: the
// cells the program writes and the ends it gives for them agree.
TEST(EventTableTest, CellEndsFollowTheCellsAsWritten) {
  struct Case {
    const char* name;
    EventFields fields;
    std::size_t status, start_time, last_run;  // the widths that vary
  };
  const Case cases[] = {
      {"every cell at its widest", {1, "12:34", 1, 2, 3, "12345678"}, 4, 5, 8},
      {"no status name, empty texts", {7, "", 0, 0, 0, ""}, 0, 0, 0},
      {"short texts", {0, "1", 255, 255, 255, "1234"}, 4, 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EventRow row = RenderEventRow(RecordFrom(EncodeEventRecord(c.fields)));
    std::size_t begin = 0;
    for (std::size_t i = 0; i < kRowCellCount; ++i) {
      std::size_t width = kWidestCells[i];
      if (i == static_cast<std::size_t>(RowCell::kStatus)) width = c.status;
      if (i == static_cast<std::size_t>(RowCell::kStartTime)) width = c.start_time;
      if (i == static_cast<std::size_t>(RowCell::kLastRun)) width = c.last_run + 2;
      EXPECT_EQ(row.cell_ends[i] - begin, width) << "cell " << i;
      begin = row.cell_ends[i];
    }
    EXPECT_EQ(begin, row.text.size());
  }
  EXPECT_EQ(kMaxRowLength, 40u);
}

}  // namespace
