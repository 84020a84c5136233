// The file system matches names without regard to case: the open finds
// "EVENTS.RA" by the name "events.ra", and no directory is searched.
#pragma once

namespace event_path_system {
inline constexpr bool kNamesCarryLetterCase = false;
inline constexpr char kNativeSeparator = '\\';
}  // namespace event_path_system
