// The operating-system layer as the program sees it: environment, console
// screen, standard output, file access, break requests and process exit.
// Nothing above this header includes an OS header.
//
// The rules every system shares (the checks on a file name, the read-ahead
// block, the end test, the write policy of standard output, retrying an
// interrupted call) are written once, in this folder; each system's folder
// supplies only the primitives of os.h and the screen and process calls
// declared here.
//
// Every operation that can fail returns an IoCode: 0, or the code that the
// fatal I/O report shows and the run exits with. Turning the operating
// system's own error numbers into these codes happens only in this layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// The exit statuses, all of them: a run ends with kExitSuccess,
// kExitOpenFailed, kExitBreak, or the IoCode of the operation that failed,
// which is never 0 (the codes below, and a system's own error numbers
// folded into 1 to 255).
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitOpenFailed = 1;  // the event file could not be opened
inline constexpr int kExitBreak = 255;     // the user broke the run

using IoCode = std::uint8_t;

inline constexpr IoCode kIoOk = 0;
// No file of that name: the code a name the layer refuses gets, too. It is
// 2 on every system the program runs on.
inline constexpr IoCode kIoFileNotFound = 2;
// The end of the file came before a whole record had been read.
inline constexpr IoCode kIoShortRead = 100;
// Standard output is a file and took fewer bytes than it was handed.
inline constexpr IoCode kIoShortWrite = 101;
// Device errors are kIoDeviceErrorBase plus the device error number.
inline constexpr IoCode kIoDeviceErrorBase = 150;

// Each system's own, defined by its process calls.

// Called once, first: break requests (Ctrl-C) are recorded from here on,
// and a closed pipe or a full file on standard output comes back as a
// failed write, not as the end of the process.
void StartProcess();

// True once the user has asked to break the run (Ctrl-C). Checked at every
// operation boundary; blocking calls return early when it is set.
bool BreakRequested();

// Ends the process at once with the low 8 bits of `status`, after putting
// back whatever the program took over from the system.
[[noreturn]] void EndProcess(int status);

// The value of the first environment entry whose name is exactly `name`,
// as stored; empty when there is none.
std::string_view LookUpEnvironment(std::string_view name);

// The console screen: the user's terminal, whatever standard output is
// redirected to. Opening it takes over the screen break key (Ctrl-Break),
// which from then on is only recorded. Where there is no screen, writes go
// nowhere; writing to the screen cannot fail.
void OpenScreen();
void WriteScreen(std::string_view text);
// True when a screen break was recorded since the last call; clears it.
bool TakeScreenBreak();
// Discards what the user has typed but the program has not read.
void DiscardKeyboardInput();

// Shared by every system, over the primitives of os.h.

// Binds standard output for the run and learns whether it is a character
// device (a terminal, a printer, the null device) or a file (anything
// else), which StandardOutputIsCharacterDevice tells from then on.
IoCode BindStandardOutput();
bool StandardOutputIsCharacterDevice();
// One hand-over of bytes to standard output. A file must take all of them
// at once, or the hand-over is kIoShortWrite; a character device is
// written until it has taken them.
IoCode WriteStandardOutput(std::string_view bytes);

// A handle as the system has it: a descriptor, a HANDLE, a DOS handle.
using NativeFile = std::intptr_t;
inline constexpr NativeFile kNoNativeFile = -1;

// An open file of fixed-size records, read from the start to the end, and
// the cursor of its read-ahead block. Opening a file sets all of it.
struct FileHandle {
  NativeFile native = kNoNativeFile;
  // Bytes of the file before the block; with the block's bytes delivered,
  // those are the position (DeliveredBytes), counted per block, not per
  // record.
  std::uint64_t before_block = 0;
  std::uint64_t known_size = 0;  // the size at the last look
  std::size_t ahead_next = 0;    // the first byte of the block not yet delivered
  std::size_t ahead_end = 0;     // the end of the bytes in the block
};

// The bytes ReadRecord has delivered from `file` so far: its position.
inline std::uint64_t DeliveredBytes(const FileHandle& file) {
  return file.before_block + file.ahead_next;
}

// The host system's names are at most this long. A longer name is never
// cut, which would open a file the user did not name: it is refused.
inline constexpr std::size_t kMaxNameLength = 255;

// Opens an existing file for reading only, as the host system may keep
// writing it: a file that this user may read opens, whoever may write it.
// `name` uses "\" as its separator, as the host system's names do. A name
// that is empty, longer than kMaxNameLength or holds a zero byte is never
// opened: kIoFileNotFound.
IoCode OpenExistingFile(std::string_view name, FileHandle* file);
// Reads exactly `size` bytes; kIoShortRead when the file ends before that.
IoCode ReadRecord(FileHandle* file, void* buffer, std::size_t size);
// True when the position is at or beyond the file's size. Never fails:
// when either cannot be had the answer is false, and the next read decides.
bool AtEndOfFile(FileHandle* file);
IoCode CloseFile(FileHandle* file);

}  // namespace platform
