// Splitting the editor's command into words.
#include "writer/run/editor_command.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

bool SplitEditorCommand(std::string_view value, EditorCommand* command, bool backslash_escapes) {
  command->count = 0;
  std::size_t size = 0;
  bool in_word = false;
  const auto put = [&](char c) {
    if (size == sizeof command->bytes - 1) return false;
    command->bytes[size++] = c;
    return true;
  };
  const auto begin_word = [&] {
    if (in_word) return true;
    if (command->count == kMostEditorWords) return false;
    command->words[command->count++] = command->bytes + size;
    in_word = true;
    return true;
  };
  const auto end_word = [&] {
    if (!in_word) return true;
    in_word = false;
    return put('\0');
  };
  for (std::size_t at = 0; at < value.size(); ++at) {
    const char c = value[at];
    if (IsBlank(c)) {
      if (!end_word()) return false;
      continue;
    }
    if (!begin_word()) return false;
    if (c == '\\' && backslash_escapes) {
      ++at;
      if (at == value.size() || !put(value[at])) return false;
    } else if (c == '\'' && backslash_escapes) {
      const std::size_t close = value.find('\'', at + 1);
      if (close == std::string_view::npos) return false;
      for (++at; at < close; ++at) {
        if (!put(value[at])) return false;
      }
    } else if (c == '"') {
      ++at;
      for (; at < value.size() && value[at] != '"'; ++at) {
        char byte = value[at];
        if (byte == '\\' && backslash_escapes && at + 1 < value.size()) {
          const char next = value[at + 1];
          if (next == '"' || next == '\\' || next == '$' || next == '`' || next == '\n') {
            byte = next;
            ++at;
          }
        }
        if (!put(byte)) return false;
      }
      if (at == value.size()) return false;
    } else if (!put(c)) {
      return false;
    }
  }
  return end_word() && command->count > 0;
}
