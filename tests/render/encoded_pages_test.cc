// Pages a store sends away come back as the UTF-8 of each, in order, whether
// their bytes stayed in memory or went to the file, across the blocks the
// file is written in.
#include "render/encoded_pages.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "log/codec.h"

namespace torv {
namespace {

TEST(EncodedPagesTest, EveryPageComesBackAsItsUtf8) {
  std::vector<std::u16string> pages;
  for (int i = 0; i < 60; ++i) {
    // A few pages larger than a block of the file, most small, some empty.
    const std::size_t units = i % 20 == 3 ? std::size_t{700000} : static_cast<std::size_t>(i * 131 % 3000);
    std::u16string p(units, static_cast<char16_t>(i % 2 ? u'あ' + i : u'a' + i % 26));
    if (i % 9 == 0) p.clear();
    p += static_cast<char16_t>(0xDC00 + i);  // unpaired surrogates are text too
    pages.push_back(p);
  }
  struct Case {
    bool own_thread;
    std::size_t memory;
  };
  for (const Case c : {Case{true, EncodedPages::kDefaultMemoryBytes * 8}, Case{true, std::size_t{1} << 20},
                       Case{true, 0}, Case{false, std::size_t{1} << 20}}) {
    SCOPED_TRACE(c.memory);
    SCOPED_TRACE(c.own_thread);
    EncodedPages encoded(c.own_thread, c.memory);
    PageStore store;
    store.sink = &encoded;
    for (const auto& p : pages) store.push_back(p);
    EXPECT_EQ(store.size(), pages.size());
    EXPECT_EQ(store[0], u"");  // sent away, not kept
    EXPECT_EQ(store.back(), pages.back());
    encoded.take(std::move(store.back()));
    encoded.finish();
    ASSERT_EQ(encoded.size(), pages.size());
    std::string all;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      std::string one;
      ASSERT_TRUE(encoded.append_to(one, i));
      EXPECT_EQ(one, utf8_encode(pages[i])) << "page " << i;
      ASSERT_TRUE(encoded.append_to(all, i));
    }
    std::string expected;
    for (const auto& p : pages) utf8_encode_append(p, expected);
    EXPECT_EQ(all, expected);
    // Read in pieces straight into the caller's memory, across blocks and
    // the file's parts; nothing past a page's end.
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const std::string want = utf8_encode(pages[i]);
      ASSERT_EQ(encoded.page_bytes(i), want.size());
      for (const std::size_t piece : {std::size_t{1}, std::size_t{4099}, std::size_t{65537}}) {
        if (piece == 1 && want.size() > 10000) continue;  // one read a byte: small pages only
        std::string got(want.size(), '\0');
        for (std::size_t at = 0; at < want.size(); at += piece) {
          ASSERT_TRUE(encoded.copy_page(i, at, got.data() + at, std::min(piece, want.size() - at)));
        }
        EXPECT_EQ(got, want) << "page " << i << " in pieces of " << piece;
      }
      char byte = 0;
      EXPECT_FALSE(encoded.copy_page(i, want.size(), &byte, 1));
    }
    EXPECT_EQ(encoded.page_bytes(pages.size()), 0u);
  }
}

}  // namespace
}  // namespace torv
