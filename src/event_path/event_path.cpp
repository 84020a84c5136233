// The event file's name, and its match in any letter case.
#include "event_path/event_path.h"

#include <algorithm>

#include "event_path/directory.h"
#include "text/text_functions.h"

namespace {

// The search's helpers go unused on a system whose names carry no case.

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

[[maybe_unused]] bool EqualIgnoringAsciiCase(std::string_view a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return i == a.size() && b[i] == '\0';
}

// Byte-wise, as unsigned bytes; `a` and `b` are zero-ended.
[[maybe_unused]] bool ComesBefore(const char* a, const char* b) {
  for (; *a != '\0' && *a == *b; ++a, ++b) {
  }
  return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b);
}

[[maybe_unused]] bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

EventPath EventFilePath(std::string_view home) {
  const ShortText directory = AddBackslash(StoreText(home));
  EventPath path;
  std::copy_n(directory.chars, directory.length, path.chars);
  std::copy_n(kEventFileBaseName, sizeof kEventFileBaseName - 1, path.chars + directory.length);
  path.length = directory.length + sizeof kEventFileBaseName - 1;
  return path;
}

bool NativeEventPath(const EventPath& path, char (&native)[sizeof EventPath::chars + 1]) {
  if (path.length == 0 || path.length > kLongestHostName) return false;
  for (std::size_t i = 0; i < path.length; ++i) {
    if (path.chars[i] == '\0') return false;
    native[i] = path.chars[i] == '\\' ? event_path_system::kNativeSeparator : path.chars[i];
  }
  native[path.length] = '\0';
  return true;
}

bool FindLetterCaseMatch(std::string_view wanted, EventPath* match) {
  if constexpr (!event_path_system::kNamesCarryLetterCase) {
    return false;
  } else {
    if (wanted.empty() || wanted.size() > kLongestHostName) return false;
    if (std::find(wanted.begin(), wanted.end(), '\0') != wanted.end()) return false;
    const auto last_separator = std::find_if(wanted.rbegin(), wanted.rend(), IsSeparator);
    const std::size_t directory_length = static_cast<std::size_t>(wanted.rend() - last_separator);
    const std::string_view base(wanted.data() + directory_length, wanted.size() - directory_length);

    char directory[kLongestHostName + 1];
    std::copy_n(wanted.begin(), directory_length, directory);
    directory[directory_length] = '\0';

    event_path_system::DirectoryReading reading;
    if (!event_path_system::OpenDirectory(directory_length == 0 ? "." : directory, &reading)) {
      return false;
    }
    char best[kLongestHostName + 1] = "";
    while (const char* entry = event_path_system::NextEntryName(&reading)) {
      if (!EqualIgnoringAsciiCase(base, entry)) continue;
      if (best[0] == '\0' || ComesBefore(entry, best)) {
        std::copy_n(entry, base.size() + 1, best);  // as long as base: it fits
      }
    }
    event_path_system::CloseDirectory(&reading);
    if (best[0] == '\0') return false;
    std::copy_n(wanted.begin(), directory_length, match->chars);
    std::copy_n(best, base.size(), match->chars + directory_length);
    match->length = wanted.size();
    return true;
  }
}
