// Names on POSIX carry letter case: "events.ra" and "EVENTS.RA" are two files.
#pragma once

namespace event_path_system {
inline constexpr bool kNamesCarryLetterCase = true;
// The host system's "\" is "/" here.
inline constexpr char kNativeSeparator = '/';
}  // namespace event_path_system
