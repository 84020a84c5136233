// ListEvents: the listing of the event file, from its open to its close.
#pragma once

// Opens the event file (event_path.h: "events.ra" in the directory that RA
// names) and writes the heading line, the rule line and one row per record
// to standard output. When the file cannot
// be opened, writes "ReadERROR" and ends the run with kExitOpenFailed; any
// later failure ends it through IoCheck.
void ListEvents();
