// Telling an event record from a schedule's text.
#include "writer/form/records_as_text.h"

#include <cstddef>

#include "events/event_record.h"

bool LooksLikeAnEventRecord(std::string_view start) {
  if (start.size() < kEventRecordSize) return false;
  const auto byte = [&](std::size_t offset) { return static_cast<unsigned char>(start[offset]); };
  if (byte(offsetof(EventRecord, StartTime)) > kStartTimeCapacity ||
      byte(offsetof(EventRecord, LastRun)) > kLastRunCapacity) {
    return false;
  }
  for (std::size_t i = 0; i < kEventRecordSize; ++i) {
    const unsigned char c = byte(i);
    if (c < ' ' && c != '\t' && c != '\r' && c != '\n') return true;
  }
  return false;
}
