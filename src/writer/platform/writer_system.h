// The record writer's system layer, as the rest of the writer sees it:
// files read and written, standard output and standard error, memory, the
// process, and the replace of a file as a whole. Nothing above this header
// includes a system's header or uses the C library; each system's folder
// (posix/, windows/, dos/) supplies these calls, and writer_limits.h the
// sizes that its memory sets (flat_memory_limits.h, or DOS's own).
//
// A call that can fail returns a SystemError: none, or the system's own
// number, whose words only this layer knows (SystemErrorText).
#pragma once

#include <cstddef>
#include <cstdint>

#include "writer/platform/writer_limits.h"

namespace writer_system {

// A failure as the system reports it. `number` 0 is none; `family` says
// which of the system's numberings it is in (on Windows, the C library's
// errno or the system's own codes), for SystemErrorText alone.
struct SystemError {
  int number = 0;
  int family = 0;
};
inline bool Failed(const SystemError& error) { return error.number != 0; }

// The system's words for `error`, at most `room` bytes of them, into
// `text`; returns how many.
std::size_t SystemErrorText(const SystemError& error, char* text, std::size_t room);

// Where the usage text sends its reader for the rest: the manual pages,
// or the README.TXT that the Windows zip holds instead.
extern const char kFurtherReading[];
// The program's name as its user runs it, which its messages and usage
// begin with: MKEVENTS on DOS.
extern const char kProgramName[];

// Sets the process up before anything is read or written, so that a
// failed write is a failed call to report, never an end without a word,
// and so that an interrupt, a hang-up or a termination removes the new
// file of a replace that has not ended.
void PrepareProcess();

// Memory, checked: nullptr when there is none, never an end of the run.
void* AllocateMemory(std::size_t size);
void* ResizeMemory(void* memory, std::size_t size);
void FreeMemory(void* memory);

// A file as the system has it: a descriptor, a HANDLE.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// Standard input, passing bytes unchanged (no line-end translation).
FileHandle StandardInput();
// Whether `error` says that there is no file of the name.
bool IsNoSuchFile(const SystemError& error);
// Opens the file `name` to read it as bytes.
SystemError OpenToRead(const char* name, FileHandle* file);
// Reads what one call of the system gives, at most `room` bytes; `*got`
// 0 is the end of the file.
SystemError ReadBytes(FileHandle file, char* bytes, std::size_t room, std::size_t* got);
// Closes a file that OpenToRead opened (never standard input).
void CloseFile(FileHandle file);

// Whether records written to standard output would land on a terminal.
bool StandardOutputIsATerminal();
// Whether standard input is a terminal, where nobody types records.
bool StandardInputIsATerminal();
// From here on, standard output passes bytes unchanged; until then it is
// text, with the system's line ends (on Windows, CR LF).
void UseBinaryStandardOutput();
// Writes all of `bytes` to standard output.
SystemError WriteStandardOutput(const char* bytes, std::size_t size);
// Writes `bytes` to standard error, as text; a failure there has nowhere
// to be said.
void WriteStandardError(const char* bytes, std::size_t size);

// Records for standard output that memory cannot hold wait in a file of
// their own, which nothing else sees and which goes when it is dropped:
// made, written, read back from its start with ReadBytes, dropped.
SystemError MakeHoldingFile(FileHandle* file);
SystemError WriteHoldingFile(FileHandle file, const char* bytes, std::size_t size);
SystemError RewindHoldingFile(FileHandle file);
void DropHoldingFile(FileHandle file);

enum class Sameness {
  kDifferent,
  kSame,
  kUnknown,  // the file read could not be looked at; `error` says why
};
// Whether `path` names the file that `file` reads: the same file whatever
// name reaches it. A name that does not exist, or that cannot be looked
// at, is not the same file.
Sameness IsSameFile(FileHandle file, const char* path, SystemError* error);

// Whether `path` names a file that holds at least one byte.
bool HoldsBytes(const char* path);

// The absolute name of the existing file `name` (on POSIX with its links
// resolved), at most `room` bytes, into `path`, its size in `*size`; false
// when it cannot be had or is longer.
bool AbsolutePath(const char* name, char* path, std::size_t room, std::size_t* size);

// --edit: the environment, the private copy that the editor is given, the
// lock that keeps a second --edit off the same schedule, and the editor.

// The value of the environment variable `name`; nullptr when it is unset.
const char* LookUpEnvironment(const char* name);

// The copy's path is at most this long.
inline constexpr std::size_t kLongestCopyPath = 4096;
// Makes the private copy: a new file of its own, that only this user may
// read or write, in the temporary directory ($TMPDIR, else the system's),
// its absolute name ending in ".txt", into `path`. From here until it is
// removed or kept, a hang-up or a termination removes it, unless it has
// changed since CopyWritten (an editor saved work in it): then its name is
// said on standard error.
SystemError MakeEditCopy(char* path, FileHandle* file);
// Writes all of `bytes` to a file that MakeEditCopy made.
SystemError WriteToFile(FileHandle file, const char* bytes, std::size_t size);
// The copy is written and closed: what a signal compares it with.
void CopyWritten(const char* path);
// Removes the copy; or keeps it, its name forgotten by the signals.
void RemoveEditCopy(const char* path);
void KeepEditCopy();
// The text files of this system end their lines in CR LF (the copy's
// lines are written so).
extern const bool kTextLinesEndInCrLf;

enum class EditLock {
  kTaken,   // held until the process ends
  kHeld,    // another process holds it
  kFailed,  // `error` says why
};
// Locks the file `lock_path`, made where it is missing, never the schedule
// itself: the host system is never held up by an edit.
EditLock TakeEditLock(const char* lock_path, SystemError* error);

enum class EditorEnd {
  kSucceeded,
  kFailed,      // it exited with `*status`, not 0
  kKilled,      // a signal ended it, `*status` its number
  kNotStarted,  // `error` says why
};
// Runs the editor whose command is `words` (`count` of them, the program
// first) with `path` as one more argument, and waits for it to end; the
// terminal's interrupt and quit are the editor's meanwhile.
EditorEnd RunEditor(const char* const* words, std::size_t count, const char* path, int* status,
                    SystemError* error);
// Whether the editor's command splits as a POSIX shell splits it, with a
// backslash and ' (false on Windows, whose paths hold backslashes).
extern const bool kEditorCommandHasShellEscapes;
// The editor when neither VISUAL nor EDITOR names one.
const char* DefaultEditor();

// A replace, from its start to its end: the old file as it was looked at,
// the new file beside it that takes the records.
struct Replacement {
  const char* path = nullptr;
  FileHandle file = kNoFile;  // the new file
  char* temporary = nullptr;  // its name, in memory of this layer
  // Where the system works in one directory: that directory, opened once,
  // and the old file, open to read what it has (kNoFile for a new name).
  FileHandle directory = kNoFile;
  FileHandle old_file = kNoFile;
  // Where a file can be marked read-only (DOS): whether such a file may
  // be replaced all the same. Set before BeginReplace.
  bool replace_read_only = false;
};

// Each step of a replace that can refuse or fail; the words for each are
// the rules' (replace_rules.h).
enum class ReplaceStep {
  kLookAtIt,           // the name could not be looked at
  kIsSymbolicLink,     // refused: a symbolic link
  kIsLink,             // refused: a link of another kind (Windows)
  kIsDirectory,        // refused
  kIsNotARegularFile,  // refused: a device, a FIFO, a socket
  kHasOtherNames,      // refused: `names` hard links
  kOpenTheOldFile,     // to read what it has
  kLookAtTheOldFile,
  kOldFileChanged,  // refused: it changed while it was looked at
  kMakeTheNewFile,
  kLookAtTheNewFile,
  kGiveTheOwner,
  kListOldAttributes,
  kListNewAttributes,
  kReadOldAttribute,  // `attribute` names it
  kReadNewAttribute,
  kGiveAttribute,
  kTakeAttribute,
  kSetPermissions,
  kWriteTheNewFile,
  kSyncTheNewFile,
  kRename,
  kMove,              // the rename, on Windows
  kSyncTheDirectory,  // after the rename: the file is replaced, not durably
  kModeNotKept,       // the system took bits of the mode away (set-id, sticky)
  // Where the rename cannot replace a file (DOS), the old one is renamed
  // to a backup name first (`attribute` names it), and the backup removed
  // after.
  kIsReadOnly,        // refused: it has the read-only attribute
  kBackupKept,        // refused: a run that did not end left its backup
  kPutTheBackupBack,  // a backup left with no file under the name
  kGiveAttributes,    // the old file's attributes to the new
  kKeepTheOldAside,   // the old renamed to the backup name
  kNewNotInPlace,     // the new file not renamed; the old one back
  kOldLeftAside,      // the new file not renamed, nor the old one back
  kRemoveTheBackup,   // after the rename: replaced, the backup kept
};

struct ReplaceFailure {
  ReplaceStep step = ReplaceStep::kLookAtIt;
  SystemError error;                // none for a refusal
  unsigned long long names = 0;     // kHasOtherNames
  const char* attribute = nullptr;  // the attribute steps, ended by a zero byte
};

// Looks at `path`, which must be a regular file of one name or not exist,
// and makes the new file beside it. On false, `failure` says why, and
// nothing is left behind. From here until the replace ends, an interrupt,
// a hang-up or a termination removes the new file.
bool BeginReplace(const char* path, Replacement* replacement, ReplaceFailure* failure);
// Appends `bytes` to the new file.
bool WriteReplacement(Replacement* replacement, const char* bytes, std::size_t size,
                      ReplaceFailure* failure);

enum class ReplaceEnd {
  kDone,
  kFailed,             // the file is as it was, and the new one is gone
  kDoneButNotDurable,  // replaced; its directory could not be synced
  kDoneButBackupKept,  // replaced; the backup of the old one is left
};
// Gives the new file what the old one has (owner, group, permissions,
// extended attributes; a new name keeps what the system gave it), after
// its bytes, which would clear some of them; puts it on disk and renames
// it over the old one.
ReplaceEnd FinishReplace(Replacement* replacement, ReplaceFailure* failure);
// Removes the new file: the old one stays as it was.
void AbandonReplace(Replacement* replacement);

}  // namespace writer_system
