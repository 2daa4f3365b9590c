// The render pass in every view.
#include <cstdint>

#include "fuzz_input_file.h"
#include "render/pager.h"
#include "render/render_pass.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const torv::FilterSettings s = fuzz_settings(data);
  const std::string& in = fuzz_input_path(data + 3, size - 3);
  for (int v = 0; v < 4; ++v) {
    torv::RenderState st;
    auto r = torv::render_log(in, u"log", static_cast<torv::View>(v), s, st, {}, 4096);
    if (!r.ok) __builtin_trap();
    (void)torv::page_display(st.pages);
  }
  return 0;
}
