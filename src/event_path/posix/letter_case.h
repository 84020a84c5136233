// Names on POSIX carry letter case: "events.ra" and "EVENTS.RA" are two files.
#pragma once

namespace event_path_system {
inline constexpr bool kNamesCarryLetterCase = true;
}  // namespace event_path_system
