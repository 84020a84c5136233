// Encoding of event records.
#include "support/event_writer.h"

#include <algorithm>
#include <cstddef>

#include "events/event_record.h"

namespace {

void PutText(std::string& record, std::size_t offset, std::size_t capacity, std::string_view text) {
  const std::size_t length = std::min(text.size(), capacity);
  record[offset] = static_cast<char>(length);
  record.replace(offset + 1, length, text.substr(0, length));
}

}  // namespace

std::string EncodeEventRecord(const EventFields& fields) {
  std::string record(kEventRecordSize, '\0');
  record[offsetof(EventRecord, Status)] = static_cast<char>(fields.status);
  PutText(record, offsetof(EventRecord, StartTime), kStartTimeCapacity, fields.start_time);
  record[offsetof(EventRecord, ErrorLevel)] = static_cast<char>(fields.error_level);
  record[offsetof(EventRecord, Days)] = static_cast<char>(fields.days);
  record[offsetof(EventRecord, Forced)] = static_cast<char>(fields.forced);
  PutText(record, offsetof(EventRecord, LastRun), kLastRunCapacity, fields.last_run);
  return record;
}
