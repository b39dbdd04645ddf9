// TSList.LoadFromFile on any bytes, encoded and plain. Whatever was read is
// written back and read again: the second writing must give the same bytes as the
// first (a chart read and written twice never changes), and nothing crashes.
#include <string>

#include "core/section_list.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quintrel;
  using namespace quintrel::fuzz;
  const std::string in = ScratchFile("karte.mwk");
  const std::string once = ScratchFile("einmal.mwk");
  const std::string twice = ScratchFile("zweimal.mwk");
  WriteBytes(in, data, size);
  for (int coded : {1, 0}) {
    TSList list;
    if (!list.LoadFromFile(in, coded, 1)) continue;
    QUINTREL_FUZZ_CHECK(list.SectCount >= 0 && list.SectCount <= kMaxSections);
    QUINTREL_FUZZ_CHECK(static_cast<int>(list.Names.size()) == list.SectCount);
    int data = 0, count = 0;
    list.AddSection("[DATA]", data, count);
    (void)list.GetLine(data, count - 1);
    QUINTREL_FUZZ_CHECK(list.SaveToFile(once, coded, 1, false));
    TSList again;
    QUINTREL_FUZZ_CHECK(again.LoadFromFile(once, coded, 1));
    QUINTREL_FUZZ_CHECK(again.SaveToFile(twice, coded, 1, false));
    QUINTREL_FUZZ_CHECK(ReadBytes(once) == ReadBytes(twice));
  }
  return 0;
}
