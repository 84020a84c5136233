// A system layer for the record writer's fuzzer: the one file there is
// (the schedule, or the event file) is a block of memory, read in pieces
// of the sizes the input asks for; standard output, standard error and a
// replace's new file are captured.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace writer_memory_system {

// What the next reads give: `file`, at most `piece` bytes a call (0: as
// much as is asked for).
void SetFile(std::string_view file, std::size_t piece);

// What the writer wrote since the last call, and clears it.
std::string TakeStandardOutput();
std::string TakeStandardError();
std::string TakeNewFile();

}  // namespace writer_memory_system
