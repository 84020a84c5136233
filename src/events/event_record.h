// EventRecord: one entry of the host system's event schedule, exactly as it
// lies in "events.ra": 19 bytes, byte-aligned, no gaps.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kStartTimeCapacity = 5;
inline constexpr std::size_t kLastRunCapacity = 8;

enum EventStatus : std::uint8_t {
  kEventDeleted = 0,
  kEventEnabled = 1,
  kEventDisabled = 2,
};

// The text fields are stored as a length byte followed by their capacity of
// character bytes; bytes past the length are leftovers and mean nothing.
struct EventRecord {
  std::uint8_t Status;  // an EventStatus, or any other value
  std::uint8_t StartTime[1 + kStartTimeCapacity];
  std::uint8_t ErrorLevel;  // 0 to 255
  std::uint8_t Days;        // bit 6 is Sunday ... bit 0 is Saturday
  std::uint8_t Forced;      // 0 = not forced, anything else = forced
  std::uint8_t LastRun[1 + kLastRunCapacity];
};

inline constexpr std::size_t kEventRecordSize = 19;
static_assert(sizeof(EventRecord) == kEventRecordSize);
static_assert(alignof(EventRecord) == 1);
static_assert(offsetof(EventRecord, StartTime) == 1);
static_assert(offsetof(EventRecord, ErrorLevel) == 7);
static_assert(offsetof(EventRecord, Days) == 8);
static_assert(offsetof(EventRecord, Forced) == 9);
static_assert(offsetof(EventRecord, LastRun) == 10);
