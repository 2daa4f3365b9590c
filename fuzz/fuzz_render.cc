// The render pass in every view, read in one pass and split into stretches
// of a few bytes on several threads: both must show the same pages.
#include <algorithm>
#include <cstdint>

#include "fuzz_input.h"
#include "render/pager.h"
#include "render/render_pass.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const torv::FilterSettings s = fuzz_settings(data);
  const torv::MemorySource in = fuzz_log(data + 3, size - 3);
  // Stretches of a few bytes, but never more than about 64 of them.
  const std::uint64_t region = std::max<std::uint64_t>(8 + data[1] % 64, size / 64);
  for (int v = 0; v < 4; ++v) {
    const auto view = static_cast<torv::View>(v);
    torv::RenderState one, split;
    auto a = torv::render_log(in, u"log", view, s, one, {}, 4096, {1, region});
    auto b = torv::render_log(in, u"log", view, s, split, {}, 4096, {3, region});
    if (!a.ok || !b.ok) __builtin_trap();
    if (one.pages.page != split.pages.page || a.kept != b.kept || a.problems.total != b.problems.total ||
        !(one.own == split.own)) {
      __builtin_trap();
    }
    (void)torv::page_display(one.pages);
  }
  return 0;
}
