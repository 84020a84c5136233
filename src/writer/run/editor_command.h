// The editor's command, from VISUAL or EDITOR: split into words as a shell
// splits them, so that a value may carry arguments ("code --wait", "emacs
// -nw", a program whose name holds a blank, quoted).
#pragma once

#include <cstddef>
#include <string_view>

inline constexpr std::size_t kMostEditorWords = 32;
inline constexpr std::size_t kLongestEditorCommand = 4096;

struct EditorCommand {
  std::size_t count = 0;
  const char* words[kMostEditorWords];
  char bytes[kLongestEditorCommand + kMostEditorWords];  // the words, each ended by a zero byte
};

// Splits `value`: blanks (space, tab, line feed) separate words; '...'
// keeps what it holds as it is; "..." too, but for \ before " \ $ ` and a
// line end; a \ elsewhere keeps the byte after it. False for a value with
// no word, an unclosed quotation mark, a \ at its end, or more words or
// bytes than the command holds.
// Where `backslash_escapes` is false (Windows, whose paths it separates),
// a \ is itself and so is a ', and only "..." quotes.
bool SplitEditorCommand(std::string_view value, EditorCommand* command,
                        bool backslash_escapes = true);
