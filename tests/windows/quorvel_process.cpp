// The Windows process-test fixture.
#include "windows/quorvel_process.h"

#include <cstdio>
#include <string>

namespace quorvel_test {

namespace {

constexpr DWORD kRunBoundMilliseconds = 10000;

// Closes a handle at the end of a scope.
struct OwnedHandle {
  HANDLE handle = INVALID_HANDLE_VALUE;
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE h) : handle(h) {}
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  ~OwnedHandle() { Close(); }
  void Close() {
    if (handle != INVALID_HANDLE_VALUE && handle != nullptr) CloseHandle(handle);
    handle = INVALID_HANDLE_VALUE;
  }
};

SECURITY_ATTRIBUTES Inheritable() { return {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE}; }

HANDLE CreateForChild(const char* name, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit = Inheritable();
  return CreateFileA(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The pipe for the child's standard output. A named pipe, so that this
// process's end can be read overlapped, within the run's bound, on the one
// thread a test program has; the child's end is a plain one, as the
// writing end of an anonymous pipe is.
bool CreateOutputPipe(OwnedHandle* reader, OwnedHandle* writer) {
  static unsigned made = 0;
  char name[64];
  if (std::snprintf(name, sizeof name, "\\\\.\\pipe\\quorvel-test-%08lx-%u",
                    static_cast<unsigned long>(GetCurrentProcessId()), ++made) <= 0) {
    return false;
  }
  // A pipe of bytes whose calls wait (PIPE_TYPE_BYTE, PIPE_READMODE_BYTE and
  // PIPE_WAIT, all 0), for this machine alone.
  reader->handle = CreateNamedPipeA(
      name, PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_REJECT_REMOTE_CLIENTS, 1, 4096, 4096, 0, nullptr);
  if (reader->handle == INVALID_HANDLE_VALUE) return false;
  SECURITY_ATTRIBUTES inherit = Inheritable();
  writer->handle =
      CreateFileA(name, GENERIC_WRITE, 0, &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return writer->handle != INVALID_HANDLE_VALUE;
}

// Reads the overlapped pipe `reader` until its writers have all gone, or
// until `deadline` (of GetTickCount64) has passed: false then, with what
// came until that moment.
bool ReadPipeUntil(HANDLE reader, ULONGLONG deadline, std::string* bytes) {
  const OwnedHandle done(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  char chunk[4096];
  for (;;) {
    OVERLAPPED overlapped = {};
    overlapped.hEvent = done.handle;
    if (!ReadFile(reader, chunk, sizeof chunk, nullptr, &overlapped)) {
      // ERROR_BROKEN_PIPE: the writing end is closed, and all is read.
      if (GetLastError() != ERROR_IO_PENDING) return true;
      const ULONGLONG now = GetTickCount64();
      const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
      if (WaitForSingleObject(done.handle, left) != WAIT_OBJECT_0) {
        // The buffer must outlive the read: it is over once cancelled.
        CancelIo(reader);
        DWORD cancelled = 0;
        GetOverlappedResult(reader, &overlapped, &cancelled, TRUE);
        return false;
      }
    }
    DWORD got = 0;
    if (!GetOverlappedResult(reader, &overlapped, &got, FALSE) || got == 0) return true;
    bytes->append(chunk, got);
  }
}

std::string ReadToEnd(HANDLE handle) {
  std::string bytes;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(handle, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
  return bytes;
}

void RemoveTree(const std::string& directory) {
  WIN32_FIND_DATAA entry;
  const HANDLE search = FindFirstFileA((directory + "\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = entry.cFileName;
      if (name == "." || name == "..") continue;
      const std::string path = directory + "\\" + name;
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        RemoveTree(path);
      } else {
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(search, &entry));
    FindClose(search);
  }
  RemoveDirectoryA(directory.c_str());
}

// "NAME=value" entries, each ended by a zero byte, and one more at the end.
std::string EnvironmentBlock(const std::vector<std::string>& environment) {
  std::string block;
  for (const std::string& entry : environment) block += entry + '\0';
  if (block.empty()) block += '\0';
  return block + '\0';
}

}  // namespace

std::string NativePath(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::string ReadWholeFile(const std::string& path) {
  const OwnedHandle file(CreateFileA(path.c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.handle == INVALID_HANDLE_VALUE) return {};
  return ReadToEnd(file.handle);
}

FileState StateOf(const std::string& path) {
  FileState state;
  state.bytes = ReadWholeFile(path);
  WIN32_FILE_ATTRIBUTE_DATA attributes;
  if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &attributes)) {
    state.last_written = (ULONGLONG{attributes.ftLastWriteTime.dwHighDateTime} << 32) |
                         attributes.ftLastWriteTime.dwLowDateTime;
  }
  return state;
}

namespace {

// A name of the pipe namespace that no other pipe of this machine has.
std::string NewPipeHome() {
  static unsigned made = 0;
  return "\\\\.\\pipe\\quorvel-events-" + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(++made);
}

}  // namespace

EventPipe::EventPipe() : home_(NewPipeHome()) {
  // Both ways, though the program only reads it; a pipe of bytes whose
  // calls wait (PIPE_TYPE_BYTE, PIPE_READMODE_BYTE and PIPE_WAIT, all 0),
  // for this machine alone.
  pipe_ =
      CreateNamedPipeA((home_ + "\\events.ra").c_str(),
                       PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                       PIPE_REJECT_REMOTE_CLIENTS, 1, 4096, 4096, 0, nullptr);
  done_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

bool EventPipe::Finish(ULONGLONG deadline) {
  const ULONGLONG now = GetTickCount64();
  const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
  DWORD count = 0;
  if (WaitForSingleObject(done_, left) == WAIT_OBJECT_0) {
    return GetOverlappedResult(pipe_, &overlapped_, &count, FALSE) != 0;
  }
  // The call must not outlive what it was given: it is over once cancelled.
  CancelIo(pipe_);
  GetOverlappedResult(pipe_, &overlapped_, &count, TRUE);
  return false;
}

bool EventPipe::Connect(ULONGLONG deadline) {
  overlapped_ = {};
  overlapped_.hEvent = done_;
  ResetEvent(done_);
  if (ConnectNamedPipe(pipe_, &overlapped_)) return true;
  if (GetLastError() == ERROR_PIPE_CONNECTED) return true;
  return GetLastError() == ERROR_IO_PENDING && Finish(deadline);
}

bool EventPipe::Write(const std::string& records, ULONGLONG deadline) {
  overlapped_ = {};
  overlapped_.hEvent = done_;
  ResetEvent(done_);
  if (WriteFile(pipe_, records.data(), static_cast<DWORD>(records.size()), nullptr, &overlapped_)) {
    return true;
  }
  return GetLastError() == ERROR_IO_PENDING && Finish(deadline);
}

namespace {

// A flush of a pipe's server end, on a thread of its own (it has no
// time-out): it returns once the client has read all that was written.
struct PipeFlush {
  HANDLE pipe;
  BOOL flushed;
};

DWORD WINAPI FlushPipe(void* argument) {
  auto* flush = static_cast<PipeFlush*>(argument);
  flush->flushed = FlushFileBuffers(flush->pipe);
  return 0;
}

}  // namespace

// A flush still waiting at the deadline is cancelled.
bool EventPipe::WaitUntilRead(ULONGLONG deadline) {
  PipeFlush flush = {pipe_, FALSE};
  const HANDLE thread = CreateThread(nullptr, 0, FlushPipe, &flush, 0, nullptr);
  if (thread == nullptr) return false;
  const ULONGLONG now = GetTickCount64();
  const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
  const bool ended = WaitForSingleObject(thread, left) == WAIT_OBJECT_0;
  if (!ended) {
    CancelSynchronousIo(thread);
    WaitForSingleObject(thread, INFINITE);
  }
  CloseHandle(thread);
  return ended && flush.flushed != FALSE;
}

void EventPipe::Close() {
  if (pipe_ != INVALID_HANDLE_VALUE) CloseHandle(pipe_);
  pipe_ = INVALID_HANDLE_VALUE;
  if (done_ != nullptr) CloseHandle(done_);
  done_ = nullptr;
}

void QuorvelProcessTest::SetUp() {
  char temporary[MAX_PATH + 1];
  ASSERT_NE(GetTempPathA(sizeof temporary, temporary), 0u);
  // Names of one length: a test that makes a new scratch directory for
  // each of its cases may have measured the first.
  static unsigned made = 0;
  for (;;) {
    char name[64];
    ASSERT_GT(std::snprintf(name, sizeof name, "quorvel-test-%08lx-%04u",
                            static_cast<unsigned long>(GetCurrentProcessId()), ++made % 10000),
              0);
    scratch_ = std::string(temporary) + name;
    if (CreateDirectoryA(scratch_.c_str(), nullptr)) return;
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << scratch_;
  }
}

void QuorvelProcessTest::TearDown() { RemoveTree(scratch_); }

std::string QuorvelProcessTest::Path(const std::string& relative) const {
  return scratch_ + "\\" + relative;
}

void QuorvelProcessTest::WriteScratchFile(const std::string& relative,
                                          const std::string& bytes) const {
  for (std::size_t slash = relative.find('\\'); slash != std::string::npos;
       slash = relative.find('\\', slash + 1)) {
    CreateDirectoryA(Path(relative.substr(0, slash)).c_str(), nullptr);
  }
  const OwnedHandle file(CreateFileA(Path(relative).c_str(), GENERIC_WRITE, 0, nullptr,
                                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_NE(file.handle, INVALID_HANDLE_VALUE) << relative;
  DWORD written = 0;
  ASSERT_TRUE(
      WriteFile(file.handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  ASSERT_EQ(written, bytes.size());
}

RunResult QuorvelProcessTest::Run(const RunOptions& options) const {
  RunResult result;
  const std::string out_path = Path(".stdout");
  const std::string err_path = Path(".stderr");
  OwnedHandle in(CreateForChild(options.input.empty() ? "NUL" : options.input.c_str(), GENERIC_READ,
                                OPEN_EXISTING));
  OwnedHandle err(CreateForChild(err_path.c_str(), GENERIC_WRITE, CREATE_ALWAYS));
  OwnedHandle out;
  OwnedHandle pipe_reader;
  switch (options.output) {
    case Output::kFile:
      out.handle = CreateForChild(out_path.c_str(), GENERIC_WRITE, CREATE_ALWAYS);
      break;
    case Output::kNul: out.handle = CreateForChild("NUL", GENERIC_WRITE, OPEN_EXISTING); break;
    case Output::kPipe: EXPECT_TRUE(CreateOutputPipe(&pipe_reader, &out)); break;
    case Output::kNone: out.handle = nullptr; break;
    case Output::kReadOnlyFile:
      CloseHandle(CreateForChild(out_path.c_str(), GENERIC_WRITE, CREATE_ALWAYS));
      out.handle = CreateForChild(out_path.c_str(), GENERIC_READ, OPEN_EXISTING);
      break;
    case Output::kPipeWithoutReader: {
      SECURITY_ATTRIBUTES inherit = Inheritable();
      EXPECT_TRUE(CreatePipe(&pipe_reader.handle, &out.handle, &inherit, 0));
      pipe_reader.Close();
      break;
    }
  }

  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.handle;
  startup.hStdOutput = out.handle;
  startup.hStdError = err.handle;
  const std::string program = NativePath(options.program);
  std::string command_line = "\"" + program + "\"";
  if (!options.arguments.empty()) command_line += " " + options.arguments;
  std::string environment = EnvironmentBlock(options.environment);
  PROCESS_INFORMATION process = {};
  // No console: the banner has nowhere to go and is skipped.
  if (!CreateProcessA(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                      DETACHED_PROCESS, environment.data(), scratch_.c_str(), &startup, &process)) {
    ADD_FAILURE() << "CreateProcess failed: " << GetLastError();
    return result;
  }
  const OwnedHandle child(process.hProcess);
  CloseHandle(process.hThread);
  // Only the child holds its ends now, so the pipe ends when it does.
  out.Close();
  err.Close();

  // All on this thread: a second one in a test program can meet 32-bit
  // Wine's fault at a process's end (the process ends with SIGSEGV when
  // another of its threads is in a call to the Wine server).
  const ULONGLONG deadline = GetTickCount64() + kRunBoundMilliseconds;
  if (options.while_running) options.while_running(child.handle, deadline);
  std::string piped;
  if (options.output == Output::kPipe) ReadPipeUntil(pipe_reader.handle, deadline, &piped);
  const ULONGLONG now = GetTickCount64();
  const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
  result.ended = WaitForSingleObject(child.handle, left) == WAIT_OBJECT_0;
  if (!result.ended) {
    TerminateProcess(child.handle, 0xDEAD);
    WaitForSingleObject(child.handle, INFINITE);
  }
  GetExitCodeProcess(child.handle, &result.status);

  result.out = options.output == Output::kPipe                ? piped
               : options.output == Output::kPipeWithoutReader ? std::string()
                                                              : ReadWholeFile(out_path);
  result.err = ReadWholeFile(err_path);
  DeleteFileA(out_path.c_str());
  DeleteFileA(err_path.c_str());
  EXPECT_TRUE(result.ended) << options.program << " did not end within the bound";
  return result;
}

}  // namespace quorvel_test
