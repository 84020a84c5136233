// The one-line banner that opens every run on the screen.
#pragma once

#include "text/short_text.h"

inline constexpr char kProgramName[] = "Quorvel";
// The version is the project's own, given by the build.
inline constexpr char kProgramVersion[] = QUORVEL_VERSION;

// Writes "<name> v<version>" and the notice, then a line end, to the
// current output.
void ShowBanner(const ShortText& name, const ShortText& version);
