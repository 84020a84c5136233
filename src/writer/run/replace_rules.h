// The rules of a replace with -o: what it refuses, what it keeps, and the
// words for each step that can fail.
//
// The records replace the file as a whole once every line of the schedule
// is right, so that a reader finds either the old bytes or all of the new
// ones, and a mistake leaves the file as it was. What the file is (a
// regular file of one name, or no file yet) is looked at before the
// schedule is read; a refusal or a failure is said only once the schedule
// has been read and found right, so that a wrong line is always said first.
//
// Refused, never replaced: the schedule itself (the records would replace
// the text they were made from), a directory, a symbolic link or another
// kind of link, a device or any other file that is not regular, a file of
// more than one name (a new file would part them), and, without
// --allow-empty, a file that is not empty when the schedule has none (said
// only after any other refusal, which is the real reason).
//
// Kept: the old file's owner and group (where the system lets them be
// given), permissions with their set-id and sticky bits, ACL and the
// extended attributes the user can see; a new name gets what the system
// gives any new file in its directory. The system layer keeps them
// (writer_system.h's FinishReplace).
#pragma once

#include "writer/platform/writer_system.h"
#include "writer/run/say.h"

// What went wrong, as the message after the file's name says it.
void PutReplaceFailure(Message* message, const writer_system::ReplaceFailure& failure);

// Whether a schedule of no events may be written to `output`: always to
// standard output (nullptr), else only to a file that holds no bytes, or
// when asked to. Says why not.
bool MayEmpty(const char* output, bool allow_empty);
