// The dump's record of where its text came from: a comment line of its own,
// last, that names the event file by its absolute path and gives the
// SHA-256 digest of the bytes dumped, so that -o onto that same file can
// tell whether it changed since (the host system writes it too).
//
//   # dumped from "/srv/host/events.ra" sha256 5f2a...
//
// Inside the quotation marks, '"', a '\' before an 'x' and every byte that
// messages escape are written \xNN; any other '\' is itself (a Windows
// path's separator). To any other reader the line is a comment.
#pragma once

#include <cstddef>
#include <string_view>

#include "writer/form/sha256.h"
#include "writer/platform/writer_limits.h"

// Longer paths are not recorded: -o then replaces as it does a text
// without the line. The system's memory sets the limit.
inline constexpr std::size_t kLongestOriginPath = writer_system::kLongestOriginPath;
inline constexpr std::string_view kDumpOriginStart = "# dumped from \"";
inline constexpr std::string_view kDumpOriginDigest = "\" sha256 ";
inline constexpr std::size_t kLongestDumpOriginLine = kDumpOriginStart.size() +
                                                      4 * kLongestOriginPath +
                                                      kDumpOriginDigest.size() + kSha256HexSize + 1;

struct DumpOrigin {
  bool found = false;
  std::size_t path_size = 0;
  char path[kLongestOriginPath];
  char digest[kSha256HexSize];
};

// Writes the line for `path` and `digest` (kSha256HexSize characters), with
// its line end, to `line`, which has room for kLongestDumpOriginLine bytes;
// returns its length, 0 for a path longer than kLongestOriginPath.
std::size_t FormatDumpOrigin(std::string_view path, const char* digest, char* line);
// Reads `line` (without its line end) into `origin` when it is such a line.
bool ReadDumpOrigin(std::string_view line, DumpOrigin* origin);
