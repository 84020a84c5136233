// A record's 19 bytes as a string, for comparing records in the tests of
// the schedule's text form.
#pragma once

#include <string>

#include "events/event_record.h"

inline std::string BytesOf(const EventRecord& record) {
  return {reinterpret_cast<const char*>(&record), sizeof record};
}
