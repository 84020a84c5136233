// quorvel-make-events --edit: a live schedule edited as its operators
// edit their crontab, in one command. Its text goes to a private copy, the
// editor is run on it, and the records it makes replace the event file
// only when every line is right, the records differ from the file's, and
// the file is still what was dumped (the host system writes each event's
// last run into it). One --edit of a schedule at a time.
#pragma once

// Edits the event file `name`, or, for nullptr, the one that quorvel
// lists (event_path.h); `allow_empty` lets the text's having no events
// empty it. Returns the exit status.
int EditSchedule(const char* name, bool allow_empty);
