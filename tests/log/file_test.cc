#include "log/file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "log/log_writer.h"
#include "support/temp_dir.h"

#ifdef __linux__
#include <sys/stat.h>
#endif

namespace torv {
namespace {

using test::TempDir;

// A file that is to replace another writes itself out on a thread of its
// own as it grows, from where it outgrows the space set aside for it; the
// bytes must come out whole, whether the File was moved on the way or closed
// in the middle of a writeback.
TEST(FileTest, LargeFileWrittenPieceByPieceReadsBackWhole) {
  TempDir dir;
  for (const bool move_midway : {false, true}) {
    for (const std::size_t reserve : {std::size_t{0}, std::size_t{9} << 20}) {
      SCOPED_TRACE(std::string(move_midway ? "moved midway" : "not moved") + (reserve ? ", reserved" : ""));
      const std::string path = dir.path(std::string(move_midway ? "moved" : "kept") + (reserve ? "-r.bin" : ".bin"));
      std::string error;
      File f = File::create_new(path, &error);
      ASSERT_TRUE(f.is_open()) << error;
      f.start_writeback_behind();
      f.reserve(reserve);
      std::string expected;
      for (int i = 0; i < 40; ++i) {
        std::string piece(std::size_t{1} << 19, static_cast<char>('a' + i % 26));
        piece += std::to_string(i);
        ASSERT_TRUE(f.write(piece.data(), piece.size(), &error)) << error;
        expected += piece;
        if (move_midway && i == 20) {
          File g = std::move(f);
          f = std::move(g);
        }
    }
    ASSERT_TRUE(f.close(&error)) << error;
    EXPECT_TRUE(test::read_file(path) == expected);
    }
  }
}

// Space set aside for a file is not part of it: the file holds exactly what
// was written, whether that is less or more than was set aside, and what was
// not written is given back at close.
TEST(FileTest, ReservedSpaceLeavesTheFileAsWritten) {
  TempDir dir;
  struct Case {
    const char* name;
    std::size_t reserve, write;
    bool move_midway;
  } cases[] = {
      {"fewer written", std::size_t{8} << 20, 100000, false},
      {"none written", std::size_t{8} << 20, 0, false},
      {"more written", 4096, 300000, false},
      {"moved after reserving", std::size_t{8} << 20, 5000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.path(std::string(c.name) + ".bin");
    std::string error;
    File f = File::create_new(path, &error);
    ASSERT_TRUE(f.is_open()) << error;
    f.reserve(c.reserve);
    if (c.move_midway) {
      File g = std::move(f);
      f = std::move(g);
    }
    std::string expected;
    for (std::size_t i = 0; expected.size() < c.write; ++i) expected += std::to_string(i) + ",";
    expected.resize(c.write);
    ASSERT_TRUE(f.write(expected.data(), expected.size(), &error)) << error;
    ASSERT_TRUE(f.close(&error)) << error;
    EXPECT_TRUE(test::read_file(path) == expected);
#ifdef __linux__
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_LT(static_cast<std::uint64_t>(st.st_blocks) * 512, c.write + (std::uint64_t{1} << 20));
#endif
  }
}

#ifdef __linux__
// A file saved alone sets its space aside at once; one saved beside others
// must not, or on a nearly full disk it takes the room they need.
TEST(FileTest, OnlyAFileWrittenAloneSetsSpaceAside) {
  TempDir dir;
  constexpr std::uint64_t kAside = std::uint64_t{8} << 20;
  for (const bool beside : {false, true}) {
    SCOPED_TRACE(beside ? "beside others" : "alone");
    const std::string path = dir.path(beside ? "beside.bin" : "alone.bin");
    std::string error;
    auto f = (beside ? create_output_file_beside_others : create_output_file)(path, &error);
    ASSERT_TRUE(f) << error;
    f->reserve(kAside);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    const auto held = static_cast<std::uint64_t>(st.st_blocks) * 512;
    ASSERT_TRUE(f->close());
    if (!beside && held == 0) GTEST_SKIP() << "this file system sets no space aside (or has little room)";
    if (beside) EXPECT_EQ(held, 0u);
    else EXPECT_GE(held, kAside);
  }
}
#endif

}  // namespace
}  // namespace torv
