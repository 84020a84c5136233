// DOSTEST's groups of cases, which RunEveryCase (dos_test.cpp) runs in
// turn, each numbering its cases on from the group before. A group is
// made with the harness, dos_harness.h, alone.
#pragma once

namespace dostest {

// listing_cases.cpp
void HomeDirectoryCases();
void OpenCases();
void ShortFileCases();
void OutputCases();
void CallCountCases();

// fault_cases.cpp
void FailedCallCases();
void FullDiskCases();
void BreakCases();

// screen_cases.cpp
void ScreenCases();

// start_up_cases.cpp
void MemoryCases();

}  // namespace dostest
