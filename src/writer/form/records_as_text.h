// Telling an event file given where a schedule's text is wanted: its
// records read as wrong lines, which alone would not say what the file is.
#pragma once

#include <string_view>

// Whether `start`, the first bytes of a text that holds a wrong line, is an
// event record: a whole record, whose texts' length bytes are within their
// fields, with a control byte in it that no schedule line holds (one other
// than a tab, a carriage return or a line feed).
bool LooksLikeAnEventRecord(std::string_view start);
