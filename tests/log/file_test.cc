#include "log/file.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "support/temp_dir.h"

namespace torv {
namespace {

using test::TempDir;

// A file that is to replace another writes itself out on a thread of its
// own as it grows; the bytes must come out whole, whether the File was moved
// on the way or closed in the middle of a writeback.
TEST(FileTest, LargeFileWrittenPieceByPieceReadsBackWhole) {
  TempDir dir;
  for (const bool move_midway : {false, true}) {
    SCOPED_TRACE(move_midway ? "moved midway" : "not moved");
    const std::string path = dir.path(move_midway ? "moved.bin" : "kept.bin");
    std::string error;
    File f = File::create_new(path, &error);
    ASSERT_TRUE(f.is_open()) << error;
    f.start_writeback_behind();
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

}  // namespace
}  // namespace torv
