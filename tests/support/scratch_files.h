// Files of the process tests: scratch directories, and whole files written
// and read back.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace quorvel_test {

// mkdtemp under $TMPDIR or /tmp, then chmod 0755 so that 'nobody' can
// traverse it. "" on failure.
std::string MakeTemporaryDirectory();
// Recursive delete that does not follow symlinks; errors are ignored, and
// "" or "/" is refused.
void RemoveTree(const std::string& path);
// Creates or truncates the file, writes all of `bytes`, then chmods it to
// `mode` (so the umask and any earlier mode do not matter). False, with a
// test failure, when any of that fails.
bool WriteWholeFile(const std::string& path, std::string_view bytes, mode_t mode = 0644);
// The whole file; "" if it is missing.
std::string ReadWholeFile(const std::string& path);
// O_WRONLY|O_CREAT|O_TRUNC|O_CLOEXEC, mode 0644. -1 on failure.
int OpenForOutput(const std::string& path);

}  // namespace quorvel_test
