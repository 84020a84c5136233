// quorvel-make-events: turns a schedule written as text into an event file.
//
// Reads standard input, one record per line, six fields separated by
// blanks: status, start time, error level, days, forced, last run. Numbers
// are decimal or 0x hexadecimal; a text written as "" is empty. Blank lines
// and lines starting with '#' are skipped. Writes the records to standard
// output.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "event_writer.h"

namespace {

std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  while (true) {
    at = line.find_first_not_of(" \t\r\n", at);
    if (at == std::string::npos) return fields;
    const std::size_t end = line.find_first_of(" \t\r\n", at);
    fields.push_back(line.substr(at, end - at));
    if (end == std::string::npos) return fields;
    at = end;
  }
}

bool ParseByte(const std::string& text, std::uint8_t* value) {
  char* end = nullptr;
  const unsigned long number = std::strtoul(text.c_str(), &end, 0);
  if (text.empty() || *end != '\0' || number > 255) return false;
  *value = static_cast<std::uint8_t>(number);
  return true;
}

std::string_view TextField(const std::string& text) {
  return text == "\"\"" ? std::string_view() : std::string_view(text);
}

}  // namespace

int main() {
  char buffer[4096];
  int line_number = 0;
  while (std::fgets(buffer, sizeof buffer, stdin) != nullptr) {
    ++line_number;
    const std::vector<std::string> fields = SplitFields(buffer);
    if (fields.empty() || fields[0][0] == '#') continue;
    EventFields record;
    if (fields.size() != 6 || !ParseByte(fields[0], &record.status) ||
        !ParseByte(fields[2], &record.error_level) || !ParseByte(fields[3], &record.days) ||
        !ParseByte(fields[4], &record.forced)) {
      (void)std::fprintf(stderr,
                         "quorvel-make-events: line %d: expected status, start time, "
                         "error level, days, forced, last run\n",
                         line_number);
      return 2;
    }
    record.start_time = TextField(fields[1]);
    record.last_run = TextField(fields[5]);
    const std::string bytes = EncodeEventRecord(record);
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) return 1;
  }
  return std::fflush(stdout) == 0 && !std::ferror(stdin) ? 0 : 1;
}
