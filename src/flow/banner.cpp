// The banner line.
#include "flow/banner.h"

#include "flow/io_sites.h"
#include "output/io_check.h"
#include "output/program_output.h"

namespace {

constexpr char kNotice[] = " - prints the host system's event schedule as a text table";
static_assert(sizeof kNotice - 1 == 58);

}  // namespace

void ShowBanner(const ShortText& name, const ShortText& version) {
  ShortText line = JoinTexts(name, StoreText(" v"));
  line = JoinTexts(line, version);
  line = JoinTexts(line, StoreText(kNotice));
  IoCheck(WriteLine(line), io_site::kBanner);
}
