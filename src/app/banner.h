// The one-line banner that opens every run on the screen.
#pragma once

#include "text/short_text.h"

inline constexpr char kProgramName[] = "Quorvel";
inline constexpr char kProgramVersion[] = "1.00";

// Writes "<name> v<version>" and the notice, then a line end, to the
// current output.
void ShowBanner(const ShortText& name, const ShortText& version);
