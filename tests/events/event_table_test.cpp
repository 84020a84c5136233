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

// A row as the program puts it, with the ends it gives for its write
// operations.
struct EventRow {
  std::string text;
  RowOperationEnds ends;
};
EventRow RenderEventRow(const EventRecord& record) {
  char text[kMaxRowLength];
  const RowOperationEnds ends = PutEventRow(record, text);
  return {std::string(text, ends.back()), ends};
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
    std::size_t operation;  // the write operation of the cell it heads
  };
  const Word words[] = {
      {"STA", 0}, {"Start", 1}, {"EL", 3}, {"SMTWTFS", 5}, {"Forced", 7}, {"Last Run", 9},
  };
  const std::size_t row_length = row.text.size() - 2;  // without the line end
  std::string expected(row_length, ' ');
  for (const Word& word : words) {
    const std::size_t begin = word.operation == 0 ? 0 : row.ends[word.operation - 1];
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
  const char* const expected[] = {"DIS ",    "09:15", " ",       "042", " ",
                                  "-XXXXX-", " ",     " ****  ", " ",   "22.12.26\r\n"};
  ASSERT_EQ(std::size(expected), kRowOperationCount);
  std::size_t begin = 0;
  for (std::size_t i = 0; i < kRowOperationCount; ++i) {
    SCOPED_TRACE(i);
    ASSERT_GE(row.ends[i], begin);
    EXPECT_EQ(row.text.substr(begin, row.ends[i] - begin), expected[i]);
    begin = row.ends[i];
  }
  EXPECT_EQ(begin, row.text.size());
}

// The cells are as wide as the table says when every field is at its
// widest, and as narrow as their fields when those are short; a separator
// is its text. So the widest row is the room a row needs.
TEST(EventTableTest, CellsAreAsWideAsTheTableSays) {
  struct Case {
    const char* name;
    EventFields fields;
    std::size_t widths[6];  // of the cells, the last with the line end
  };
  const Case widest = {
      "every cell at its widest", {1, "12:34", 1, 2, 3, "12345678"}, {4, 5, 3, 7, 7, 10}};
  const Case cases[] = {
      widest,
      {"no status name, empty texts", {7, "", 0, 0, 0, ""}, {0, 0, 3, 7, 7, 2}},
      {"short texts", {0, "1", 255, 255, 255, "1234"}, {4, 1, 3, 7, 7, 6}},
  };
  ASSERT_EQ(std::size(kRowCells), std::size(widest.widths));
  for (std::size_t cell = 0; cell < std::size(kRowCells); ++cell) {
    EXPECT_EQ(kRowCells[cell].widest, widest.widths[cell]) << "cell " << cell;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EventRow row = RenderEventRow(RecordFrom(EncodeEventRecord(c.fields)));
    std::size_t operation = 0;
    std::size_t begin = 0;
    const auto expect_width = [&](std::size_t width) {
      ASSERT_LT(operation, kRowOperationCount);
      EXPECT_EQ(row.ends[operation] - begin, width) << "operation " << operation;
      begin = row.ends[operation++];
    };
    for (std::size_t cell = 0; cell < std::size(kRowCells); ++cell) {
      if (!kRowCells[cell].before.empty()) expect_width(kRowCells[cell].before.size());
      expect_width(c.widths[cell]);
    }
    EXPECT_EQ(operation, kRowOperationCount);
    EXPECT_EQ(begin, row.text.size());
  }
  EXPECT_EQ(kMaxRowLength, 40u);
}

}  // namespace
