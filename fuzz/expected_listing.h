// The listing an event file must give, worked out from its bytes with the
// table's layout alone: none of the program's own rendering is used, so the
// two can be held against each other.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// One write operation's worth of a line, and what it is for messages.
struct ExpectedCell {
  const char* what;
  std::string text;
};

// A line's cells in the order they are written; the last one carries the
// CR LF.
struct ExpectedLine {
  std::string name;
  std::vector<ExpectedCell> cells;
};

struct ExpectedListing {
  // The heading, the rule and one row per whole record.
  std::vector<ExpectedLine> table;
  // The fatal I/O report after the table, written a byte at a time; empty
  // when the run ends normally.
  std::string report;
  int exit_status = 0;
};

ExpectedListing ExpectListing(std::span<const std::uint8_t> event_file);

// The length of a line: its cells together.
std::size_t LineLength(const ExpectedLine& line);
