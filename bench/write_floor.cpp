// quorvel-write-floor: the benchmark's floor. Makes the writes quorvel makes
// for a listing, the same sizes in the same order, from a listing already
// in memory: what is left is the price of the writes alone, the limit that
// quorvel's hand-overs set.
//
//   quorvel-write-floor LISTING          128-byte writes and a last, shorter
//                                        one: quorvel's to a file or a pipe
//   quorvel-write-floor LISTING SIZES    one write per byte of SIZES, of that
//                                        many bytes: quorvel's to a device
//
// Both files are mapped, not read, so that no read is made. Exit status 0,
// or 1 when a file cannot be mapped, the sizes do not add up to the listing,
// or a write fails or is short.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace {

// quorvel's standard output buffer.
constexpr std::size_t kHandOverSize = 128;

struct MappedFile {
  const std::uint8_t* bytes = nullptr;
  std::size_t size = 0;
};

bool MapFile(const char* path, MappedFile* file) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd == -1) return false;
  struct stat status = {};
  const bool sized = fstat(fd, &status) == 0;
  file->size = sized ? static_cast<std::size_t>(status.st_size) : 0;
  // An empty file needs no mapping (and cannot have one).
  void* const mapped =
      file->size == 0 ? nullptr : mmap(nullptr, file->size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (!sized) return false;
  if (mapped == MAP_FAILED) return false;
  file->bytes = static_cast<const std::uint8_t*>(mapped);
  return true;
}

// One write, which must take everything, as quorvel's writes to a file do.
bool WriteAll(const std::uint8_t* bytes, std::size_t size) {
  return write(STDOUT_FILENO, bytes, size) == static_cast<ssize_t>(size);
}

bool WriteInHandOvers(const MappedFile& listing) {
  for (std::size_t at = 0; at < listing.size; at += kHandOverSize) {
    const std::size_t left = listing.size - at;
    if (!WriteAll(listing.bytes + at, left < kHandOverSize ? left : kHandOverSize)) return false;
  }
  return true;
}

bool WriteInSizes(const MappedFile& listing, const MappedFile& sizes) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < sizes.size; ++i) {
    const std::size_t size = sizes.bytes[i];
    if (size > listing.size - at || !WriteAll(listing.bytes + at, size)) return false;
    at += size;
  }
  return at == listing.size;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) return 1;
  MappedFile listing;
  if (!MapFile(argv[1], &listing)) return 1;
  if (argc == 2) return WriteInHandOvers(listing) ? 0 : 1;
  MappedFile sizes;
  if (!MapFile(argv[2], &sizes)) return 1;
  return WriteInSizes(listing, sizes) ? 0 : 1;
}
