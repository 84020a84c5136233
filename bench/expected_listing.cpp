// quorvel-expected-listing: what the benchmark holds quorvel to, from the
// tests' model of the output (tests/model), so that the benchmark states
// no layout of its own.
//
//   quorvel-expected-listing EVENTS LISTING SIZES
//
// Writes to LISTING the table quorvel lists for the event file EVENTS, and
// to SIZES the size of each write quorvel makes of it to a character
// device, one byte each: one per line above the rows and one per cell that
// has characters. Prints the write operations of the table and how many of
// them have no characters, as two numbers. Exit status 0, or 1 when a file
// cannot be read or written, or EVENTS is not whole records (the benchmark
// lists only whole ones).
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "model/expected_output.h"

namespace {

bool ReadWholeFile(const char* path, std::vector<std::uint8_t>* bytes) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  std::uint8_t block[65536];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
    bytes->insert(bytes->end(), block, block + got);
  }
  const bool read = std::ferror(file) == 0;
  return std::fclose(file) == 0 && read;
}

// The lines of the table one by one: a million rows are too many to hold
// as the model's listing.
struct Outputs {
  std::FILE* listing;
  std::FILE* sizes;
  unsigned long operations = 0;
  unsigned long empty = 0;
};

bool WriteLine(const expected_output::Line& line, Outputs* out) {
  for (const expected_output::WriteOperation& operation : line.operations) {
    ++out->operations;
    if (operation.bytes.empty()) {
      ++out->empty;
      continue;
    }
    const auto size = static_cast<unsigned char>(operation.bytes.size());
    if (std::fwrite(operation.bytes.data(), 1, operation.bytes.size(), out->listing) !=
            operation.bytes.size() ||
        std::fputc(size, out->sizes) == EOF) {
      return false;
    }
  }
  return true;
}

bool WriteTable(std::span<const std::uint8_t> events, Outputs* out) {
  // The heading and the rule: the listing of an empty file, less its report.
  for (const expected_output::Line& line : expected_output::ExpectListing("").table) {
    if (!WriteLine(line, out)) return false;
  }
  constexpr std::size_t kSize = expected_output::kRecordSize;
  for (std::size_t at = 0; at + kSize <= events.size(); at += kSize) {
    if (!WriteLine(expected_output::Row(events.subspan(at).first<kSize>(), "row"), out)) {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    (void)std::fputs("usage: quorvel-expected-listing EVENTS LISTING SIZES\n", stderr);
    return 1;
  }
  std::vector<std::uint8_t> events;
  if (!ReadWholeFile(argv[1], &events) || events.size() % expected_output::kRecordSize != 0) {
    (void)std::fprintf(stderr, "quorvel-expected-listing: %s: not read, or not whole records\n",
                       argv[1]);
    return 1;
  }
  Outputs out{std::fopen(argv[2], "wb"), std::fopen(argv[3], "wb")};
  const bool written = out.listing != nullptr && out.sizes != nullptr && WriteTable(events, &out);
  const bool closed = (out.listing == nullptr || std::fclose(out.listing) == 0) &&
                      (out.sizes == nullptr || std::fclose(out.sizes) == 0);
  if (!written || !closed) {
    (void)std::fprintf(stderr, "quorvel-expected-listing: %s or %s: not written\n", argv[2],
                       argv[3]);
    return 1;
  }
  std::printf("%lu %lu\n", out.operations, out.empty);
  return 0;
}
