// The flow's steps as the fatal I/O report names them: each place in the
// program whose check can end the run, with its location. Segment 0001 is
// the program flow and 0002 the event listing; the offset is the step of
// that flow. The checks of the banner, of the event file's open and of the
// end-of-file test see only break requests, which end the run without a
// report, so their locations are never printed; they are kept so that
// every check has one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "events/event_table.h"
#include "output/io_check.h"

namespace io_site {

inline constexpr IoLocation kBanner = {0x0001, 0x0200};
inline constexpr IoLocation kStandardOutputBind = {0x0001, 0x0500};
inline constexpr IoLocation kLastHandOver = {0x0001, 0x0700};

inline constexpr IoLocation kEventFileOpen = {0x0002, 0x0200};
inline constexpr IoLocation kReadErrorLine = {0x0002, 0x0300};
inline constexpr IoLocation kHeadingLine = {0x0002, 0x0400};
inline constexpr IoLocation kRuleLine = {0x0002, 0x0500};
inline constexpr IoLocation kRecordRead = {0x0002, 0x0610};
// The write operations of a row, its cells and the separators before them:
// 0621 for the first, one more for each after it, in the order of
// kRowCells.
inline constexpr IoLocation kFirstRowOperation = {0x0002, 0x0621};
inline constexpr IoLocation kEndOfFileTest = {0x0002, 0x0630};
inline constexpr IoLocation kFileClose = {0x0002, 0x0700};

// The last operation's location must not be the end test's.
static_assert(kFirstRowOperation.offset + kRowOperationCount <= kEndOfFileTest.offset);

// The check after the row's write operation at `index`.
constexpr IoLocation RowOperation(std::size_t index) {
  return {kFirstRowOperation.segment,
          static_cast<std::uint16_t>(kFirstRowOperation.offset + index)};
}

}  // namespace io_site
