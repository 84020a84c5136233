// Rendering of the event table's rule line and rows.
#include "events/event_table.h"

#include "text/text_functions.h"

namespace {

// Three letters and a space, or nothing for a status the table has no name for.
ShortText StatusText(std::uint8_t status) {
  switch (status) {
    case kEventEnabled: return StoreText("ENA ");
    case kEventDisabled: return StoreText("DIS ");
    case kEventDeleted: return StoreText("DEL ");
    default: return {};
  }
}

}  // namespace

ShortText RuleLine() { return Replicate(StoreText("-"), kRuleLength); }

ShortText ForcedText(std::uint8_t forced) { return StoreText(forced != 0 ? " ****  " : "       "); }

EventRow RenderEventRow(const EventRecord& record) {
  constexpr std::uint8_t kLevelDigits = 3;
  constexpr std::uint8_t kShownDays = 7;  // bit 7 of Days is never shown
  const ShortText space = Spaces(1);
  return {
      StatusText(record.Status),
      StoredText(record.StartTime),
      space,
      ZeroPad(IntToStr(record.ErrorLevel), kLevelDigits),
      space,
      RightStr(DayMask(record.Days), kShownDays),
      space,
      ForcedText(record.Forced),
      space,
      StoredText(record.LastRun),
  };
}
