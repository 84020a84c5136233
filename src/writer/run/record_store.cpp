// Holding or streaming the records of a schedule, and writing them.
#include "writer/run/record_store.h"

#include "writer/run/replace_rules.h"
#include "writer/run/say.h"

namespace {

// The first room for records held; it grows by half each time after, so
// that what is held stays near what is used.
constexpr std::size_t kFirstCapacity = 64 * kEventRecordSize;

// Moves what memory holds to the holding file, and from then on the
// records go there a block at a time; false when it cannot be made or
// written.
bool HoldInFile(RecordStore* store, const EventRecord& record) {
  if (!store->holding_used) {
    if (writer_system::Failed(writer_system::MakeHoldingFile(&store->holding))) return false;
    store->holding_used = true;
    const writer_system::SystemError error =
        writer_system::WriteHoldingFile(store->holding, store->held, store->held_size);
    writer_system::FreeMemory(store->held);
    store->held = nullptr;
    store->held_size = store->held_capacity = 0;
    if (writer_system::Failed(error)) return false;
  }
  const auto* bytes = reinterpret_cast<const char*>(&record);
  for (std::size_t i = 0; i < kEventRecordSize; ++i) store->block[store->pending + i] = bytes[i];
  store->pending += kEventRecordSize;
  if (store->pending < sizeof store->block) return true;
  store->pending = 0;
  return !writer_system::Failed(
      writer_system::WriteHoldingFile(store->holding, store->block, sizeof store->block));
}

bool Hold(RecordStore* store, const EventRecord& record) {
  if (store->holding_used) return HoldInFile(store, record);
  if (store->held_size + kEventRecordSize > store->held_capacity) {
    std::size_t capacity = store->held_capacity == 0 ? kFirstCapacity : store->held_capacity;
    capacity += capacity / 2;
    if (capacity < store->held_capacity) return HoldInFile(store, record);  // no size_t holds it
    void* grown = writer_system::ResizeMemory(store->held, capacity);
    if (grown == nullptr) return HoldInFile(store, record);
    store->held = static_cast<char*>(grown);
    store->held_capacity = capacity;
  }
  const auto* bytes = reinterpret_cast<const char*>(&record);
  for (std::size_t i = 0; i < kEventRecordSize; ++i) store->held[store->held_size + i] = bytes[i];
  store->held_size += kEventRecordSize;
  return true;
}

// Writes the pending records to the new file; a failure ends the replace,
// to be said after the reading.
void WritePending(RecordStore* store) {
  if (store->pending == 0 || !store->replacing) return;
  if (!writer_system::WriteReplacement(&store->replacement, store->block, store->pending,
                                       &store->failure)) {
    writer_system::AbandonReplace(&store->replacement);
    store->replacing = false;
    store->failed = true;
  }
  store->pending = 0;
}

void SayReplaced(const RecordStore& store, std::string_view what,
                 std::string_view after = ": a crash now may lose the change") {
  Message message;
  BeginMessage(&message);
  PutFileName(&message, store.output);
  Put(&message, what);
  PutReplaceFailure(&message, store.failure);
  Put(&message, store.failed ? ": nothing written" : after);
  EndMessage(&message);
}

}  // namespace

void StartRecordStore(RecordStore* store, const char* output, bool replace_read_only) {
  store->output = output;
  if (output == nullptr) return;
  store->replacement.replace_read_only = replace_read_only;
  store->replacing = writer_system::BeginReplace(output, &store->replacement, &store->failure);
  store->failed = !store->replacing;
}

void StartCountingRecords(RecordStore* store) { store->counting_only = true; }

bool KeepRecord(RecordStore* store, const EventRecord& record) {
  ++store->count;
  if (store->counting_only) return true;
  if (store->output == nullptr) return Hold(store, record);
  if (!store->replacing) return true;  // the failure is said after the reading
  const auto* bytes = reinterpret_cast<const char*>(&record);
  for (std::size_t i = 0; i < kEventRecordSize; ++i) store->block[store->pending + i] = bytes[i];
  store->pending += kEventRecordSize;
  if (store->pending == sizeof store->block) WritePending(store);
  return true;
}

void DropRecords(RecordStore* store) {
  if (store->holding_used) writer_system::DropHoldingFile(store->holding);
  store->holding_used = false;
  writer_system::FreeMemory(store->held);
  store->held = nullptr;
  store->held_size = store->held_capacity = 0;
  store->pending = 0;
  if (store->replacing) writer_system::AbandonReplace(&store->replacement);
  store->replacing = false;
}

namespace {

// The holding file's records, then those of the last block, to standard
// output.
writer_system::SystemError WriteHeldInFile(RecordStore* store) {
  writer_system::SystemError error =
      writer_system::WriteHoldingFile(store->holding, store->block, store->pending);
  if (!writer_system::Failed(error)) error = writer_system::RewindHoldingFile(store->holding);
  while (!writer_system::Failed(error)) {
    std::size_t got = 0;
    error = writer_system::ReadBytes(store->holding, store->block, sizeof store->block, &got);
    if (got == 0 || writer_system::Failed(error)) break;
    error = writer_system::WriteStandardOutput(store->block, got);
  }
  return error;
}

}  // namespace

int WriteRecords(RecordStore* store) {
  if (store->output == nullptr && store->holding_used) {
    const writer_system::SystemError error = WriteHeldInFile(store);
    DropRecords(store);
    if (writer_system::Failed(error)) {
      SayFailure("writing standard output", error);
      return 1;
    }
    return 0;
  }
  if (store->output == nullptr) {
    // No events, no memory: a write of nothing still needs a pointer.
    const writer_system::SystemError error = writer_system::WriteStandardOutput(
        store->held != nullptr ? store->held : "", store->held_size);
    DropRecords(store);
    if (writer_system::Failed(error)) {
      SayFailure("writing standard output", error);
      return 1;
    }
    return 0;
  }
  WritePending(store);
  if (store->failed) {
    SayReplaced(*store, ": ");
    return 1;
  }
  store->replacing = false;
  switch (writer_system::FinishReplace(&store->replacement, &store->failure)) {
    case writer_system::ReplaceEnd::kDone: return 0;
    case writer_system::ReplaceEnd::kFailed:
      store->failed = true;
      SayReplaced(*store, ": ");
      return 1;
    case writer_system::ReplaceEnd::kDoneButNotDurable:
      SayReplaced(*store, " was replaced, but ");
      return 1;
    case writer_system::ReplaceEnd::kDoneButBackupKept:
      SayReplaced(*store, " was replaced, but ", ", which is left as it is");
      return 1;
  }
  return 1;
}
