// The screen's cases: the banner in each text mode, in the colours it
// finds, at the cursor, wrapping and scrolling.
#include "case_groups.h"

#include <cstdint>
#include <string_view>

#include "dos_harness.h"

namespace dostest {

void ScreenCases() {
  const std::uint8_t banner_length = static_cast<std::uint8_t>(kBanner.size());
  {
    const Text directory = StartCase("a graphics mode becomes mode 3");
    SetMode(0x13);
    const Outcome& run = RunInDirectory(directory, {});
    CheckRun(run, 0);
    CheckNumber(CurrentMode(), 3, "the video mode");
    CheckCells(0, 0, kBanner, 0x07);
    CheckBlank(0, banner_length, 80, 0x07);
    CheckCursor(1, 0);
  }
  {
    // The cursor on the last line at the right edge, on a blinking cell:
    // the banner takes its colours without the blink, wraps, and scrolls
    // the screen twice.
    const Text directory = StartCase("at the bottom right, in blinking colours");
    SetMode(3);
    FillScreen('.', 0x07);
    PokeWord(kColourText, (24 * 80 + 79) * 2, 0x9E00 | 'x');
    SetCursor(24, 79);
    const Outcome& run = RunInDirectory(directory, {});
    CheckRun(run, 0);
    CheckNumber(CurrentMode(), 3, "the video mode");
    CheckCells(21, 0,
               "................................................................................",
               0x07);
    CheckCells(22, 0,
               "...............................................................................",
               0x07);
    CheckCells(22, 79, kBanner.substr(0, 1), 0x1E);
    CheckCells(23, 0, kBanner.substr(1), 0x1E);
    CheckBlank(23, banner_length - 1, 80, 0x1E);
    CheckBlank(24, 0, 80, 0x1E);
    CheckCursor(24, 0);
  }
  {
    const Text directory = StartCase("40 columns");
    SetMode(1);
    PokeWord(kColourText, (5 * 40 + 0) * 2, 0x2F00 | ' ');
    SetCursor(5, 0);
    const Outcome& run = RunInDirectory(directory, {});
    CheckRun(run, 0);
    CheckNumber(CurrentMode(), 1, "the video mode");
    CheckCells(5, 0, kBanner.substr(0, 40), 0x2F);
    CheckCells(6, 0, kBanner.substr(40), 0x2F);
    CheckCursor(7, 0);
  }
  {
    // The monochrome text mode is kept; bright and blinking becomes bright.
    const Text directory = StartCase("mode 7 is kept");
    SetMode(kMonochromeMode);
    PokeWord(kMonochromeText, (3 * 80 + 0) * 2, 0x8F00 | ' ');
    SetCursor(3, 0);
    const Outcome& run = RunInDirectory(directory, {});
    CheckRun(run, 0);
    CheckNumber(CurrentMode(), kMonochromeMode, "the video mode");
    CheckCells(3, 0, kBanner, 0x0F);
    CheckCursor(4, 0);
  }
  SetMode(3);
}

}  // namespace dostest
