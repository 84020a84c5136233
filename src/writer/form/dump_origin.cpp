// Writing and reading the dump's line of origin.
#include "writer/form/dump_origin.h"

#include "writer/form/messages.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsLowerHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// The `count` bytes of `text` from `at`, which are there: a view's own
// substr would check them with an exception.
std::string_view Slice(std::string_view text, std::size_t at, std::size_t count) {
  return {text.data() + at, count};
}

char* Put(char* out, std::string_view text) {
  for (const char c : text) *out++ = c;
  return out;
}

}  // namespace

std::size_t FormatDumpOrigin(std::string_view path, const char* digest, char* line) {
  if (path.size() > kLongestOriginPath) return 0;
  char* out = Put(line, kDumpOriginStart);
  for (std::size_t at = 0; at < path.size();) {
    // A backslash is itself, a Windows path's separator, but before an x.
    const bool escape_backslash = path[at] == '\\' && at + 1 < path.size() && path[at + 1] == 'x';
    const std::size_t shown =
        path[at] == '"' || escape_backslash ? 0 : ShownSequenceLength(path, at);
    if (shown == 0) {
      const auto byte = static_cast<unsigned char>(path[at++]);
      out = Put(out, "\\x");
      *out++ = kHexadecimalDigits[byte >> 4];
      *out++ = kHexadecimalDigits[byte & 0xF];
      continue;
    }
    out = Put(out, {path.data() + at, shown});
    at += shown;
  }
  out = Put(out, kDumpOriginDigest);
  out = Put(out, {digest, kSha256HexSize});
  *out++ = '\n';
  return static_cast<std::size_t>(out - line);
}

namespace {

// A line read, kept out of the stack (a path of up to 4096 bytes), and
// given to the caller only when it is whole.
DumpOrigin read;

}  // namespace

bool ReadDumpOrigin(std::string_view line, DumpOrigin* origin) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  if (line.size() < kDumpOriginStart.size() + kDumpOriginDigest.size() + kSha256HexSize ||
      Slice(line, 0, kDumpOriginStart.size()) != kDumpOriginStart) {
    return false;
  }
  const std::string_view digest = Slice(line, line.size() - kSha256HexSize, kSha256HexSize);
  const std::size_t quoted_end = line.size() - kSha256HexSize - kDumpOriginDigest.size();
  if (Slice(line, quoted_end, kDumpOriginDigest.size()) != kDumpOriginDigest) return false;
  for (const char c : digest) {
    if (!IsLowerHexDigit(c)) return false;
  }
  read.path_size = 0;
  for (std::size_t at = kDumpOriginStart.size(); at < quoted_end;) {
    if (read.path_size == kLongestOriginPath || line[at] == '"') return false;
    if (line[at] != '\\' || at + 1 == quoted_end || line[at + 1] != 'x') {
      read.path[read.path_size++] = line[at++];
      continue;
    }
    if (at + 4 > quoted_end || HexValue(line[at + 2]) < 0 || HexValue(line[at + 3]) < 0) {
      return false;
    }
    read.path[read.path_size++] =
        static_cast<char>(HexValue(line[at + 2]) * 16 + HexValue(line[at + 3]));
    at += 4;
  }
  for (std::size_t i = 0; i < kSha256HexSize; ++i) read.digest[i] = digest[i];
  read.found = true;
  *origin = read;
  return true;
}
