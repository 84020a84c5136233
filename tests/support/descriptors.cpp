// The bounded read loop, and the small descriptor helpers.
#include "support/descriptors.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "support/bounded_wait.h"

namespace quorvel_test {

namespace {

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

ReadOutcome ReadFromDescriptor(int fd, const ReadStop& stop) {
  ReadOutcome outcome;
  const Clock::time_point deadline = Clock::now() + stop.timeout;
  const auto finish = [&outcome](ReadEnd end) {
    outcome.end = end;
    return outcome;
  };
  for (;;) {
    if (outcome.bytes.size() >= stop.size) return finish(ReadEnd::kSize);
    if (!stop.ending.empty() && EndsWith(outcome.bytes, stop.ending)) {
      return finish(ReadEnd::kEnding);
    }
    // Waits for the quiet time or what is left of the timeout, whichever
    // is shorter; nothing arriving in that time ends the read.
    int wait = PollTimeoutUntil(deadline);
    const bool waits_for_quiet = stop.quiet && stop.quiet->count() < wait;
    if (waits_for_quiet) wait = static_cast<int>(std::max<long long>(stop.quiet->count(), 0));
    struct pollfd readable = {fd, POLLIN, 0};
    const int ready = poll(&readable, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      ADD_FAILURE() << "read from descriptor " << fd << ": poll: " << std::strerror(errno);
      return finish(ReadEnd::kFailed);
    }
    if (ready == 0) return finish(waits_for_quiet ? ReadEnd::kQuiet : ReadEnd::kTimedOut);
    if ((readable.revents & POLLNVAL) != 0) {
      ADD_FAILURE() << "read from descriptor " << fd << ": it is not open";
      return finish(ReadEnd::kFailed);
    }
    char buffer[65536];
    const std::size_t wanted = std::min(sizeof buffer, stop.size - outcome.bytes.size());
    const ssize_t n = read(fd, buffer, wanted);
    if (n > 0) {
      outcome.bytes.append(buffer, static_cast<std::size_t>(n));
      // Data that keeps coming must not keep the read going for ever.
      if (Clock::now() >= deadline && outcome.bytes.size() < stop.size &&
          (stop.ending.empty() || !EndsWith(outcome.bytes, stop.ending))) {
        return finish(ReadEnd::kTimedOut);
      }
      continue;
    }
    if (n == 0 || errno == EIO) return finish(ReadEnd::kEndOfInput);
    if (errno == EINTR || errno == EAGAIN) {
      if (Clock::now() >= deadline) return finish(ReadEnd::kTimedOut);
      continue;
    }
    ADD_FAILURE() << "read from descriptor " << fd << ": " << std::strerror(errno);
    return finish(ReadEnd::kFailed);
  }
}

std::string ReadFor(int fd, std::size_t expected_size, std::chrono::milliseconds timeout) {
  ReadStop stop;
  stop.size = expected_size;
  stop.timeout = timeout;
  return ReadFromDescriptor(fd, stop).bytes;
}

std::string ReadAvailable(int fd, std::chrono::milliseconds quiet) {
  ReadStop stop;
  stop.quiet = quiet;
  return ReadFromDescriptor(fd, stop).bytes;
}

long PendingInputBytes(int fd) {
  int count = 0;
  if (ioctl(fd, FIONREAD, &count) != 0) return -1;
  return count;
}

void CloseDescriptor(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace quorvel_test
