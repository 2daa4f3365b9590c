// Pages that do not fit the memory limit go to a file without a name and come
// back unchanged, from any thread.
#include "render/page_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <thread>

#if defined(__linux__)
#include <sys/stat.h>
#endif

namespace torv {
namespace {

std::vector<std::u16string> sample_pages() {
  std::vector<std::u16string> pages;
  for (int i = 0; i < 40; ++i) {
    std::u16string p(static_cast<std::size_t>(i * 37 % 500), static_cast<char16_t>(u'あ' + i));
    if (i % 7 == 0) p.clear();  // an empty page, as a page header can be
    p += static_cast<char16_t>(0xD800 + i);  // unpaired surrogates are text too
    pages.push_back(p);
  }
  return pages;
}

TEST(PageStoreTest, PagesComeBackUnchangedWhereverTheyAreKept) {
  const auto pages = sample_pages();
  struct Case {
    std::size_t memory_bytes;
    bool spills;
  };
  for (const Case c : {Case{PageStore::kDefaultMemoryBytes, false}, Case{2000, true}, Case{0, true}}) {
    SCOPED_TRACE(c.memory_bytes);
    PageStore store;
    store.memory_bytes = c.memory_bytes;
    EXPECT_TRUE(store.empty());
    for (const auto& p : pages) {
      store.push_back(u"");
      store.back() += p;  // built in place, as a render does
    }
    EXPECT_EQ(store.spilled(), c.spills);
    ASSERT_EQ(store.size(), pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(store[i], pages[i]) << i;
    EXPECT_EQ(store[pages.size()], u"");
    std::u16string shown = u"PAGE";
    store.append_to(shown, 3);
    EXPECT_EQ(shown, u"PAGE" + pages[3]);

    // The command line reads pages on several threads at once.
    std::vector<std::thread> readers;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
      readers.emplace_back([&, t] {
        for (int round = 0; round < 50; ++round) {
          for (std::size_t i = static_cast<std::size_t>(t); i < pages.size(); i += 3) wrong[t] += store[i] != pages[i];
        }
      });
    }
    for (auto& r : readers) r.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));

    PageStore copy = store;  // a copy shares the file and sees the same pages
    store.push_back(u"more");
    EXPECT_EQ(copy.size(), pages.size());
    EXPECT_EQ(copy[pages.size() - 1], pages.back());
    store.clear();
    EXPECT_TRUE(store.empty());
    EXPECT_EQ(copy[1], pages[1]);
  }
}

#if defined(__linux__)
// Inode and mode of every open regular file that has no name left.
std::map<ino_t, mode_t> nameless_open_files() {
  std::map<ino_t, mode_t> files;
  std::vector<int> fds;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) fds.push_back(std::stoi(e.path().filename()));
  for (int fd : fds) {
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 0) files[st.st_ino] = st.st_mode & 0777;
  }
  return files;
}

TEST(PageStoreTest, TheFileHasNoNameAndOnlyItsOwnerMayReadIt) {
  const auto before = nameless_open_files();
  {
    PageStore store;
    store.memory_bytes = 0;
    store.push_back(u"one");
    store.push_back(u"two");
    ASSERT_TRUE(store.spilled());
    auto now = nameless_open_files();
    for (const auto& f : before) now.erase(f.first);
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now.begin()->second, 0600u);
  }
  EXPECT_EQ(nameless_open_files(), before);  // closed with the pages
}
#endif

}  // namespace
}  // namespace torv
