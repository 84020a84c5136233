// Scratch directories and whole files.
#include "support/scratch_files.h"

#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "support/descriptors.h"

namespace quorvel_test {

namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  (void)remove(path);
  return 0;  // keep going whatever happened
}

}  // namespace

std::string MakeTemporaryDirectory() {
  const char* base = getenv("TMPDIR");
  std::string pattern = (base != nullptr && *base != '\0') ? base : "/tmp";
  pattern += "/quorvel-test-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) {
    ADD_FAILURE() << "MakeTemporaryDirectory: mkdtemp " << pattern << ": " << std::strerror(errno);
    return "";
  }
  std::string path(buffer.data());
  if (chmod(path.c_str(), 0755) != 0) {
    ADD_FAILURE() << "MakeTemporaryDirectory: chmod " << path << ": " << std::strerror(errno);
  }
  return path;
}

void RemoveTree(const std::string& path) {
  // A guard against a test passing on an empty result by mistake.
  if (path.empty() || path == "/") return;
  nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, mode_t mode) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    ADD_FAILURE() << "WriteWholeFile: " << path << ": " << std::strerror(errno);
    return false;
  }
  bool written_all = true;
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ADD_FAILURE() << "WriteWholeFile: " << path << ": " << std::strerror(errno);
      written_all = false;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  if (fchmod(fd, mode) != 0) {
    ADD_FAILURE() << "WriteWholeFile: chmod " << path << ": " << std::strerror(errno);
    written_all = false;
  }
  if (close(fd) != 0) {
    ADD_FAILURE() << "WriteWholeFile: close " << path << ": " << std::strerror(errno);
    written_all = false;
  }
  return written_all;
}

std::string ReadWholeFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) {
      ADD_FAILURE() << "ReadWholeFile: " << path << ": " << std::strerror(errno);
    }
    return "";
  }
  ReadOutcome read = ReadFromDescriptor(fd, {});
  CloseDescriptor(fd);
  if (read.end != ReadEnd::kEndOfInput) {
    ADD_FAILURE() << "ReadWholeFile: " << path << ": not read to its end";
  }
  return std::move(read.bytes);
}

int OpenForOutput(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    ADD_FAILURE() << "OpenForOutput: " << path << ": " << std::strerror(errno);
  }
  return fd;
}

}  // namespace quorvel_test
