/*
 * Writes small logs built from framed packets into a temporary folder, saves them through the
 * filter and compares the target byte for byte with a log put together by hand. Where own names
 * matter, a first pass finds the own character, and the save takes it by reference and goes on
 * updating it. Other cases make the save fail or refuse its target, then look at what is left in
 * the folder: the source and any earlier target must be as they were, with no extra file beside
 * them. The path helpers that choose the target's name are checked on their own.
 */
#include "filter/filtered_save.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "filter/path_text.h"
#include "log/codec.h"
#include "render/pager.h"
#include "render/render_pass.h"
#include "log/packet_ids.h"
#include "log_generator.h"
#include "support/temp_dir.h"

namespace torv {
namespace {

using gen::PacketBuilder;
using test::read_file;
using test::TempDir;
using test::write_file;
namespace fs = std::filesystem;

// The suffix goes in front of the last dot of the file name, and dots in folder names do not
// count: "logs.old/capture" has none in its last part, so the suffix goes at the end. A name that
// starts with its only dot gets the suffix in front of it.
TEST(FilteredNameTest, LastDotOfTheFileNameOnly) {
  const std::pair<std::string, std::string> rows[] = {
      {"/logs/cap.txt", "/logs/cap-filtered.txt"},
      {"/logs/capture", "/logs/capture-filtered"},
      {"/logs/cap.old.txt", "/logs/cap.old-filtered.txt"},
      {"logs.old/capture", "logs.old/capture-filtered"},
      {"/logs/.hidden", "/logs/-filtered.hidden"},
      {"cap.txt", "cap-filtered.txt"},
  };
  for (const auto& [in, out] : rows) EXPECT_EQ(filtered_name(in), out);
  EXPECT_EQ(filtered_name(std::u16string(u"ログ/記録.txt")), u"ログ/記録-filtered.txt");
  // Positions count from 1, so that 0 can mean "not found": the last dot of "a.b.c" is its fourth
  // character.
  EXPECT_EQ(last_index_of(std::string("a.b.c"), std::string(".")), 4u);
  EXPECT_EQ(last_index_of(std::string("abc"), std::string(".")), 0u);
  EXPECT_EQ(folder_of(std::string("/a/b/c.txt")), "/a/b/");
  EXPECT_EQ(folder_of(std::string("c.txt")), "");
}

// One log line: the prefix, then the packets' hex with nothing between them, then CR LF. The
// prefix has to bring its own trailing space, or the hex would run into its last field.
std::string line(const std::string& prefix, std::initializer_list<std::string> packets) {
  std::string l = prefix;
  for (const auto& p : packets) l += p;
  return l + "\r\n";
}

std::string framed(const std::string& body) { return gen::frame(body); }

TEST(FilteredSaveTest, LineGroupingAfterRemoval) {
  TempDir dir;
  const std::string shout = PacketBuilder(packet_id::kShoutReceived).str("A").str("m").body();
  const std::string keep = PacketBuilder(0x1234).dword(1).body();
  // A kept packet belongs to the line it ends on. The first six digits of the packet on L3 are its
  // length and half its id; the rest stands on L4, so the whole packet comes out under L4's
  // prefix. L1 and L3 have nothing left to write and vanish, prefix and all.
  const std::string log = line("L1 s:1 x ", {framed(shout), framed(shout)}) +   // every packet removed
                          line("L2 s:1 x ", {framed(keep), framed(shout)}) +
                          line("L3 s:1 x ", {framed(shout), framed(keep).substr(0, 6)}) +  // runs over
                          line("L4 s:1 x ", {framed(keep).substr(6), framed(keep).substr(0, 8)});  // cut off
  write_file(dir.path("in.log"), log);
  FilterSettings s;
  s.value[box::kShout] = 0;
  OwnCharacter own;
  SaveResult r = save_filtered(dir.path("in.log"), dir.path("out.log"), s, own);
  ASSERT_TRUE(r.ok) << r.error;
  // The packet cut off at the end of L4 promises 6 bytes and has only 2, its id. The target gets a
  // two-byte packet of zeros in its place.
  EXPECT_EQ(read_file(dir.path("out.log")),
            line("L2 s:1 x ", {framed(keep)}) + line("L4 s:1 x ", {framed(keep), "00020000"}));
  ASSERT_EQ(r.problems.total, 1u);
  // Problems carry the line number of the source. In the target the same line would be the second.
  EXPECT_EQ(r.problems.kept[0].line, 4u);
  EXPECT_EQ(read_file(dir.path("in.log")), log);
}

// A save that keeps nothing is still a success: the target must exist with no bytes in it, not
// even a line end.
TEST(FilteredSaveTest, EverythingRemovedGivesAnEmptyFile) {
  TempDir dir;
  write_file(dir.path("in"), line("a b c ", {framed(PacketBuilder(packet_id::kOpenChatSent).str("m").body())}));
  FilterSettings s;
  s.value[box::kOpen] = 0;
  OwnCharacter own;
  ASSERT_TRUE(save_filtered(dir.path("in"), dir.path("out"), s, own).ok);
  EXPECT_TRUE(fs::exists(dir.path("out")));
  EXPECT_EQ(read_file(dir.path("out")), "");
}

TEST(FilteredSaveTest, ReplacesAnExistingTarget) {
  TempDir dir;
  write_file(dir.path("in"), line("a b c ", {"0002AAAA"}));
  write_file(dir.path("out"), "old");
  OwnCharacter own;
  ASSERT_TRUE(save_filtered(dir.path("in"), dir.path("out"), {}, own).ok);
  EXPECT_EQ(read_file(dir.path("out")), line("a b c ", {"0002AAAA"}));
}

// Hands writes on to a real file until the budget is used up, then refuses a write whole, so part
// of the data may already be on disk when the save learns of the failure. Closing really closes
// the file underneath but reports failure, so a save that fitted the budget would fail as well.
struct FailingFile final : OutputFile {
  std::unique_ptr<OutputFile> real;
  std::size_t budget;
  bool write(const char* d, std::size_t n) override {
    if (n > budget) return false;
    budget -= n;
    return real->write(d, n);
  }
  bool close() override { return real->close() && false; }
  std::string error() const override { return "No space left on device"; }
};

TEST(FilteredSaveTest, FailuresLeaveTheOldTargetAndNoTemporaryFile) {
  TempDir dir;
  std::string big;
  // Each line is 22 bytes, 880,000 in all, far beyond the budget of 1000 however the save cuts its
  // output into writes.
  for (int i = 0; i < 40000; ++i) big += line("a b:1 c ", {"0004AAAABBBB"});
  write_file(dir.path("in"), big);
  write_file(dir.path("out"), "previous");
  OwnCharacter own;
  auto failing = [](const std::string& p, std::string* e) -> std::unique_ptr<OutputFile> {
    auto f = std::make_unique<FailingFile>();
    f->real = create_output_file(p, e);
    f->budget = 1000;
    return f;
  };
  SaveResult r = save_filtered(dir.path("in"), dir.path("out"), {}, own, failing);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "No space left on device");
  EXPECT_EQ(read_file(dir.path("out")), "previous");
  // The two entries are "in" and "out"; a temporary file left behind would be a third.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.root()), fs::directory_iterator()), 2);

  r = save_filtered(dir.path("in"), dir.path("no-such-folder/out"), {}, own);
  EXPECT_FALSE(r.ok);
  // The result's path names the file that caused the failure: the target asked for here, the
  // source in the case below.
  EXPECT_EQ(r.path, dir.path("no-such-folder/out"));
  EXPECT_FALSE(r.error.empty());

  r = save_filtered(dir.path("missing"), dir.path("out2"), {}, own);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.path, dir.path("missing"));
  EXPECT_FALSE(fs::exists(dir.path("out2")));
}

TEST(FilteredSaveTest, RefusedTargets) {
  TempDir dir;
  write_file(dir.path("in"), line("a b c ", {"0002AAAA"}));
  fs::create_directory(dir.path("folder"));
  std::vector<const char*> targets = {"in", "folder"};
#ifndef _WIN32
  // Windows lets only privileged users make symbolic links.
  fs::create_symlink(dir.path("elsewhere"), dir.path("link"));
  // The link points at a file that does not exist. A save that followed it would create
  // "elsewhere", which the last check rules out.
  targets.push_back("link");
#endif
  OwnCharacter own;
  for (const char* target : targets) {
    SCOPED_TRACE(target);
    SaveResult r = save_filtered(dir.path("in"), dir.path(target), {}, own);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
  }
  EXPECT_EQ(read_file(dir.path("in")), line("a b c ", {"0002AAAA"}));
  EXPECT_FALSE(fs::exists(dir.path("elsewhere")));
}

TEST(FilteredSaveTest, SaveStartsFromTheOwnNameTheRenderPassLeft) {
  TempDir dir;
  auto own_packet = [](const char* name) {
    return framed(PacketBuilder(packet_id::kOwnCharacter).dword(1).dword(2).dword(3).byte(4).str(name).body());
  };
  auto chat = framed(PacketBuilder(packet_id::kSystemMessage03ED).str("ソラです").body());
  // The message stands before both packets 511, so only a save that starts with the name the pass
  // ended on can mask it. On the way the own name turns to ミナト and back to ソラ, which is why it is
  // unchanged at the end.
  write_file(dir.path("in"), line("a b c ", {chat}) + line("a b c ", {own_packet("ミナト")}) +
                                 line("a b c ", {own_packet("ソラ")}));
  FilterSettings s;
  s.value[box::kOwnName] = 0;
  std::string error;
  OwnCharacter own = own_character_after_pass(dir.path("in"), &error);
  EXPECT_EQ(own.myname, u"ソラ");
  ASSERT_TRUE(save_filtered(dir.path("in"), dir.path("out"), s, own).ok);
  EXPECT_NE(read_file(dir.path("out")).find(
                framed(PacketBuilder(packet_id::kSystemMessage03ED).str("（自キャラ名）です").body())),
            std::string::npos);
  EXPECT_EQ(own.myname, u"ソラ");
}

// Names are UTF-8 inside the program; every system must open and write them
// as such, however its own calls spell them.
TEST(FilteredSaveTest, SavesAndRendersInAFolderWithAJapaneseName) {
  TempDir dir;
  const fs::path folder = dir.root() / u8"ログ 置き場";
  fs::create_directories(folder);
  auto utf8 = test::utf8_path;
  const std::string source = utf8(folder / u8"記録.txt");
  const std::string log = line("a b c ", {framed(PacketBuilder(packet_id::kOwnCharacter).dword(1).dword(2).dword(3)
                                                     .byte(4).str("ソラ").body())}) +
                          line("a b c ", {framed(PacketBuilder(packet_id::kSystemMessage03ED).str("ソラです").body())});
  write_file(utf8(dir.root() / "ascii.txt"), log);
  // The same bytes under both names, so the two targets may differ only if the folder's or the
  // file's name got in the way.
  fs::copy_file(dir.root() / "ascii.txt", folder / u8"記録.txt");
  FilterSettings s;
  s.value[box::kOwnName] = 0;
  OwnCharacter own, own_ascii;
  const SaveResult r = save_filtered(source, filtered_name(source), s, own);
  ASSERT_TRUE(r.ok) << r.path << ": " << r.error;
  ASSERT_TRUE(save_filtered(utf8(dir.root() / "ascii.txt"), utf8(dir.root() / "ascii-filtered.txt"), s, own_ascii).ok);
  EXPECT_TRUE(fs::exists(folder / u8"記録-filtered.txt"));
  EXPECT_EQ(read_file(utf8(folder / u8"記録-filtered.txt")), read_file(utf8(dir.root() / "ascii-filtered.txt")));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2) << "no temporary file left";

  RenderState st;
  const std::u16string header = text_from_utf8(source);
  ASSERT_TRUE(render_log(source, header, View::chat, s, st).ok);
  EXPECT_EQ(page_display(st.pages).substr(0, header.size()), header);
}

}  // namespace
}  // namespace torv

namespace torv {
namespace {

// The save that leaves out the own-character pass writes what the pass and
// then the save write, whether its guess from the log's end holds or not.
TEST(FilteredSaveTest, SaveAfterOwnPassAgreesWithThePassFirst) {
  auto own_packet = [](const char* name) {
    return framed(PacketBuilder(packet_id::kOwnCharacter).dword(1).dword(2).dword(3).byte(4).str(name).body());
  };
  const std::string chat = framed(PacketBuilder(packet_id::kSystemMessage03ED).str("ソラです").body());
  const std::string filler = framed(PacketBuilder(0x1234).dword(7).str("あいうえお").body());
  std::string many;  // lines of about a megabyte
  for (int i = 0; i < 4000; ++i) many += line("f g h ", {filler, filler, filler});
  std::string wide = "f g h ";  // one line of 600 KB
  while (wide.size() < (600u << 10)) wide += filler;
  // A packet across a line end whose rest, read from the line start, looks
  // like a packet 511 of another name.
  const std::string fake = own_packet("ニセ");
  // The first 8 digits are the outer packet's length and id, so cutting there leaves exactly the
  // framed fake for the next line. Read in order it is the content of packet 0x1234; read from
  // that line's start it is an own character called ニセ.
  const std::string across = framed(PacketBuilder(0x1234).body() + fake);
  const struct {
    const char* name;
    std::string log;
  } rows[] = {
      {"the last one near the end", line("a b c ", {chat}) + line("a b c ", {own_packet("ミナト")}) + many +
                                        line("a b c ", {own_packet("ソラ")})},
      {"none at all", line("a b c ", {chat}) + many},
      {"only near the start", line("a b c ", {own_packet("ソラ")}) + line("a b c ", {chat}) + many},
      {"a guess that does not hold", line("a b c ", {chat}) + line("a b c ", {own_packet("ソラ")}) + many +
                                         wide + across.substr(0, 8) + "\r\n" + line("d e f ", {across.substr(8)})},
      {"none, but a look-alike near the end",
       line("a b c ", {chat}) + many + wide + across.substr(0, 8) + "\r\n" + line("d e f ", {across.substr(8)})},
  };
  FilterSettings s;
  s.value[box::kOwnName] = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    TempDir dir;
    write_file(dir.path("in"), r.log);
    std::string error;
    // The reference: a whole pass for the own character, then a save that starts from it.
    OwnCharacter first = own_character_after_pass(dir.path("in"), &error);
    ASSERT_TRUE(save_filtered(dir.path("in"), dir.path("first"), s, first).ok);
    auto source = open_log_source(dir.path("in"), &error);
    ASSERT_TRUE(source);
    OwnCharacter own;
    const SaveResult saved = save_filtered_after_own_pass(*source, dir.path("out"), s, own);
    ASSERT_TRUE(saved.ok) << saved.error;
    // Compared as a plain truth value, so that a mismatch does not print megabytes of log.
    EXPECT_TRUE(read_file(dir.path("out")) == read_file(dir.path("first")));
    // In the last row this check alone can catch a wrong guess: the message holds neither ニセ nor
    // the start name, so both saves write the same bytes whichever is used.
    EXPECT_EQ(own, first);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.root()), fs::directory_iterator()), 3) << "no temporary file left";
  }
}

}  // namespace
}  // namespace torv
