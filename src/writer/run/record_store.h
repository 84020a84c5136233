// Where the records of a schedule go while it is read. To standard output
// they are held in memory, 19 bytes an event, until every line is known to
// be right: a wrong line then means that nothing is written. Where memory
// runs out (on DOS, soon), they wait in a holding file instead. With -o they
// stream to the new file of the replace, a block at a time, so that memory
// stays the same whatever the schedule's length; the replace itself ends
// only when every line is right.
#pragma once

#include <cstddef>

#include "events/event_record.h"
#include "writer/platform/writer_system.h"

struct RecordStore {
  unsigned long long count = 0;  // events kept
  // Standard output: the records, in memory of the system layer's.
  char* held = nullptr;
  std::size_t held_size = 0;
  std::size_t held_capacity = 0;
  // The holding file, once memory has run out, and whether it was made.
  writer_system::FileHandle holding = writer_system::kNoFile;
  bool holding_used = false;
  // -o: the replace, once begun, and its failure, once one is met (said
  // only after the reading).
  const char* output = nullptr;
  bool replacing = false;
  bool failed = false;
  bool counting_only = false;  // a check: nothing is held or written
  writer_system::Replacement replacement;
  writer_system::ReplaceFailure failure;
  // The records not yet written to the new file.
  std::size_t pending = 0;
  char block[writer_system::kRecordsPerBlock * kEventRecordSize];
};

// Records to standard output (`output` nullptr) or to replace `output`,
// whose replace it begins; `replace_read_only` is --replace-read-only.
void StartRecordStore(RecordStore* store, const char* output, bool replace_read_only);
// Records counted and let go: a schedule checked, never written.
void StartCountingRecords(RecordStore* store);
// Keeps one record; false when there is no memory for it.
bool KeepRecord(RecordStore* store, const EventRecord& record);
// Nothing will be written: the records are let go, the new file removed.
void DropRecords(RecordStore* store);
// Writes the records where they go, and says what failed; returns the
// exit status.
int WriteRecords(RecordStore* store);
