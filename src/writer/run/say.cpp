// Writing the record writer's messages to standard error.
#include "writer/run/say.h"

namespace {

// Writes what the message holds so far, and empties its buffer.
void Flush(Message* message) {
  writer_system::WriteStandardError(message->text.bytes, message->text.size);
  message->text.size = 0;
}

// Makes room for `size` bytes, writing what is there when they would not fit.
void MakeRoom(Message* message, std::size_t size) {
  if (kMessageCapacity - message->text.size < size) Flush(message);
}

}  // namespace

void BeginMessage(Message* message) {
  message->text.size = 0;
  Put(message, writer_system::kProgramName);
  Put(message, ": ");
}

void Put(Message* message, std::string_view text) {
  while (!text.empty()) {
    MakeRoom(message, text.size() < kMessageCapacity ? text.size() : kMessageCapacity);
    const std::size_t room = kMessageCapacity - message->text.size;
    const std::size_t piece = text.size() < room ? text.size() : room;
    // Not substr, whose range check an unoptimised build keeps as a call
    // into the C++ run-time, which the writer does not link.
    std::string_view first = text;
    first.remove_suffix(text.size() - piece);
    AppendText(&message->text, first);
    text.remove_prefix(piece);
  }
}

void PutNumber(Message* message, unsigned long long number) {
  MakeRoom(message, 20);
  AppendNumber(&message->text, number);
}

namespace {

// `name` whole, its bytes shown as the terminal may show them.
void PutShown(Message* message, std::string_view name) {
  for (std::size_t at = 0; at < name.size();) {
    MakeRoom(message, kLongestShownSequence);
    at = AppendShownSequence(&message->text, name, at, EscapedBytes::kControl);
  }
}

std::string_view ZeroEnded(const char* name) {
  std::size_t size = 0;
  while (name[size] != '\0') ++size;
  return {name, size};
}

}  // namespace

void PutName(Message* message, std::string_view name) {
  Put(message, "\"");
  PutShown(message, name);
  Put(message, "\"");
}

void PutLinePlace(Message* message, const char* name, unsigned long long line) {
  PutShown(message, name == nullptr ? std::string_view(kStandardInputName) : ZeroEnded(name));
  Put(message, ":");
  PutNumber(message, line);
  Put(message, ": ");
}

void PutFileName(Message* message, const char* name) {
  if (name == nullptr) {
    Put(message, "standard input");
    return;
  }
  PutName(message, ZeroEnded(name));
}

void PutSystemError(Message* message, const writer_system::SystemError& error) {
  // The system's words are a line at most.
  MakeRoom(message, 256);
  message->text.size += writer_system::SystemErrorText(
      error, message->text.bytes + message->text.size, kMessageCapacity - message->text.size);
}

void EndMessage(Message* message) {
  Put(message, "\n");
  Flush(message);
}

void Say(std::string_view text) {
  Message message;
  BeginMessage(&message);
  Put(&message, text);
  EndMessage(&message);
}

void SayReadFailure(const char* name, const writer_system::SystemError& error) {
  Message message;
  BeginMessage(&message);
  Put(&message, "reading ");
  PutFileName(&message, name);
  Put(&message, ": ");
  PutSystemError(&message, error);
  EndMessage(&message);
}

void SayFailure(std::string_view what, const writer_system::SystemError& error) {
  Message message;
  BeginMessage(&message);
  Put(&message, what);
  Put(&message, ": ");
  PutSystemError(&message, error);
  EndMessage(&message);
}
