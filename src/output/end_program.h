// How a run ends: its exit statuses and the one way out of the program.
#pragma once

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitOpenFailed = 1;  // the event file could not be opened
inline constexpr int kExitBreak = 255;     // the user broke the run

// Hands pending standard output to the operating system (a failure there
// is not reported and loses what was pending) and ends the process.
[[noreturn]] void EndProgram(int exit_status);
