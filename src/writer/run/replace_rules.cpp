// The words of the replace's refusals and failures, and its rule for a
// schedule of no events.
#include "writer/run/replace_rules.h"

#include <string_view>

namespace {

using writer_system::ReplaceStep;

// What each step is, as the message says it; a step that the system
// failed is followed by the system's words.
std::string_view WordsFor(ReplaceStep step) {
  switch (step) {
    case ReplaceStep::kLookAtIt: return "cannot look at it";
    case ReplaceStep::kIsSymbolicLink: return "it is a symbolic link: name the file it points to";
    case ReplaceStep::kIsLink: return "it is a link: name the file it points to";
    case ReplaceStep::kIsDirectory: return "it is a directory";
    case ReplaceStep::kIsNotARegularFile: return "it is not a regular file";
    case ReplaceStep::kHasOtherNames: return "it has ";
    case ReplaceStep::kOpenTheOldFile: return "cannot open it to read what it has";
    case ReplaceStep::kLookAtTheOldFile: return "cannot look at it";
    case ReplaceStep::kOldFileChanged: return "it changed while it was looked at";
    case ReplaceStep::kMakeTheNewFile: return "cannot make a new file beside it";
    case ReplaceStep::kLookAtTheNewFile: return "cannot look at the new file";
    case ReplaceStep::kGiveTheOwner:
      return "cannot give the new file the owner and group of the old";
    case ReplaceStep::kListOldAttributes: return "cannot list the old file's extended attributes";
    case ReplaceStep::kListNewAttributes: return "cannot list the new file's extended attributes";
    case ReplaceStep::kReadOldAttribute: return "cannot read the old file's attribute ";
    case ReplaceStep::kReadNewAttribute: return "cannot read the new file's attribute ";
    case ReplaceStep::kGiveAttribute: return "cannot give the new file the attribute ";
    case ReplaceStep::kTakeAttribute: return "cannot take the attribute ";
    case ReplaceStep::kSetPermissions: return "cannot set the new file's permissions";
    case ReplaceStep::kWriteTheNewFile: return "cannot write the new file";
    case ReplaceStep::kSyncTheNewFile: return "cannot write the new file to disk";
    case ReplaceStep::kRename: return "cannot rename the new file over it";
    case ReplaceStep::kMove: return "cannot move the new file over it";
    case ReplaceStep::kSyncTheDirectory: return "cannot sync its directory to disk";
    case ReplaceStep::kModeNotKept:
      return "the system would not let the new file keep the old one's mode (its set-user-ID, "
             "set-group-ID or sticky bit)";
    case ReplaceStep::kIsReadOnly:
      return "it has the read-only attribute (give --replace-read-only to replace it all the same)";
    case ReplaceStep::kBackupKept:
      return "a run that did not end left it as the new schedule, and the one before it as ";
    case ReplaceStep::kPutTheBackupBack:
      return "a run that did not end left no file under its name: cannot put back its backup ";
    case ReplaceStep::kGiveAttributes: return "cannot give the new file the old one's attributes";
    case ReplaceStep::kKeepTheOldAside: return "cannot rename it to its backup name ";
    case ReplaceStep::kNewNotInPlace:
      return "cannot rename the new file to its name, and the old one is back under it";
    case ReplaceStep::kOldLeftAside:
      return "cannot rename the new file to its name, nor the old one back from ";
    case ReplaceStep::kRemoveTheBackup: return "cannot delete the backup of the old records ";
  }
  return "";
}

}  // namespace

void PutReplaceFailure(Message* message, const writer_system::ReplaceFailure& failure) {
  Put(message, WordsFor(failure.step));
  if (failure.step == ReplaceStep::kHasOtherNames) {
    PutNumber(message, failure.names);
    Put(message,
        " names (hard links), which a new file would part: the other names would keep the old "
        "records");
  }
  // The attribute's name as the system gives it.
  if (failure.attribute != nullptr) {
    std::size_t size = 0;
    while (failure.attribute[size] != '\0') ++size;
    Put(message, {failure.attribute, size});
  }
  if (failure.step == ReplaceStep::kTakeAttribute) Put(message, " from the new file");
  if (failure.step == ReplaceStep::kBackupKept) {
    Put(message, ", which is kept: rename or delete it, then run again");
  }
  if (failure.step == ReplaceStep::kOldLeftAside) Put(message, ", which holds it now");
  if (writer_system::Failed(failure.error)) {
    Put(message, ": ");
    PutSystemError(message, failure.error);
  }
}

bool MayEmpty(const char* output, bool allow_empty) {
  // A forgotten name, an all-comment file or a job without standard input
  // would blank a live schedule: that takes asking for. Any byte counts,
  // whole records or not: a file of a few bytes may be a damaged one that
  // is still to be looked at.
  if (output == nullptr || allow_empty || !writer_system::HoldsBytes(output)) return true;
  Message message;
  BeginMessage(&message);
  Put(&message, "the schedule has no events, and ");
  PutFileName(&message, output);
  Put(&message, " is not empty: nothing written (give --allow-empty to empty it)");
  EndMessage(&message);
  return false;
}
