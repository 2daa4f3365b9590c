// A pass read in stretches on several threads must give, byte for byte, what
// one pass from the start gives: the driver itself, then the save (the same
// file, the same problems on the same lines, the same own character) and the
// render. Tiny regions put stretch ends everywhere,
// inside packets that cross lines and next to every kind of broken line.
#include <gtest/gtest.h>

#include <new>
#include <chrono>
#include <random>
#include <thread>
#include <utility>

#include "filter/filtered_save.h"
#include "log/hex.h"
#include "log/packet_ids.h"
#include "log_generator.h"
#include "pass/stretch_pass.h"
#include "render/render_pass.h"
#include "support/temp_dir.h"

namespace torv {
namespace {

using test::read_file;
using test::TempDir;

struct Saved {
  bool ok = false;
  std::string bytes;
  std::vector<std::pair<std::uint64_t, std::string>> problems;
  std::uint64_t problem_total = 0;
  OwnCharacter own;
  PassReport report;
};

Saved save(const TempDir& dir, const LogSource& in, const FilterSettings& s, const OwnCharacter& own_in,
           const StretchOptions& o, bool own_left = false) {
  std::string target = dir.path(o.threads == 1 ? "one.log" : "split.log");
  std::remove(target.c_str());
  Saved out;
  out.own = own_in;
  SaveResult r = save_filtered(in, target, s, out.own, create_output_file, o, LogReader::kDefaultMaxLineBytes, {},
                               own_left);
  out.ok = r.ok;
  out.bytes = read_file(target);
  for (const auto& p : r.problems.kept) out.problems.emplace_back(p.line, p.what);
  out.problem_total = r.problems.total;
  out.report = r.report;
  return out;
}

// Packets a reader cuts from the whole file, counted apart from any pass.
std::uint64_t packets_in(const LogSource& log) {
  LogStreamState state;
  LogReader reader(state);
  reader.open_input(log);
  std::string pa;
  std::uint64_t n = 0;
  while (!reader.input_ended()) n += reader.next_packet(pa);
  return n;
}

// Damage of the kinds real files show, at random places.
std::string damaged(std::string log, std::mt19937& rng, int kind) {
  auto at = [&] { return log.empty() ? 0 : static_cast<std::size_t>(rng() % log.size()); };
  switch (kind) {
    case 0: return log;
    case 1:  // lone CR line ends
      for (std::size_t i = log.find("\r\n"); i != std::string::npos; i = log.find("\r\n", i)) log.erase(i + 1, 1);
      return log;
    case 2:  // cut off anywhere, inside a packet most likely
      return log.substr(0, at());
    case 3:  // broken lines in between
      for (int i = 0; i < 20; ++i) {
        const char* junk[] = {"\r\n", "no spaces here\r\n", "a b:1 c \r\n", "a b:7 c 8001FFFF\r\n", "x y z 00"};
        std::size_t p = log.find("\r\n", at());
        if (p != std::string::npos) log.insert(p + 2, junk[rng() % 5]);
      }
      return log;
    default:  // stray bytes: odd hex, non-hex, an LF inside a line
      for (int i = 0; i < 20; ++i) log.insert(at(), 1, "G\n0z"[rng() % 4]);
      return log;
  }
}

// One round: a generated log, damaged, random boxes, tiny random regions.
struct Round {
  std::string log;
  FilterSettings settings;
  OwnCharacter own_in;
  StretchOptions split;
};

Round make_round(int round, std::mt19937& rng, std::uint64_t lines) {
  Round r;
  gen::Options g;
  g.seed = static_cast<std::uint64_t>(round) + 100;
  g.lines = lines;
  g.mix = round % 2 ? gen::Mix::full : gen::Mix::bench;
  g.line_feed_only = round % 7 == 3;
  r.log = damaged(gen::generate_text(g), rng, g.line_feed_only ? 0 : round % 5);
  for (auto& v : r.settings.value) v = static_cast<int>(rng() % 2);
  if (round % 4 == 0) r.settings = FilterSettings{};
  if (round % 4 == 1) r.settings.value[box::kPrivacy] = r.settings.value[box::kOwnName] = 0;
  if (round % 3 == 0) r.own_in = OwnCharacter{77, u"ソラ"};
  r.split.threads = 2 + static_cast<unsigned>(rng() % 4);
  r.split.region_bytes = 16 + rng() % 1500;
  return r;
}

// A pass of the driver's own, apart from the filter: each packet read leaves
// its id and the State at it; packet 511 sets the State to its length, so
// every stretch's output depends on the State it began with until it meets
// one. What the calling thread is handed, in order, must be what one reader
// of the whole file sees.
struct Seen {
  std::int16_t id;
  std::size_t state;
  bool operator==(const Seen&) const = default;
};
struct EchoOutput {
  std::vector<Seen> seen;
  using Mark = std::size_t;
  Mark mark() const { return seen.size(); }
  void append_tail(const EchoOutput& from, Mark m) { seen.insert(seen.end(), from.seen.begin() + m, from.seen.end()); }
  void clear() { seen.clear(); }
  void reserve(std::uint64_t) {}
  std::size_t held_bytes() const { return seen.capacity() * sizeof(Seen); }
};
struct Count {
  std::uint64_t packets = 0;
  Count& operator+=(const Count& o) {
    packets += o.packets;
    return *this;
  }
  Count since(const Count& earlier) const { return {packets - earlier.packets}; }
};
struct EchoWork {
  using State = std::size_t;
  using Counters = Count;
  using Output = EchoOutput;
  using Scratch = NoScratch;
  static constexpr bool kWritesLog = false;
  static constexpr bool state_changes_output = true;
  bool calling_thread_reads = false;
  // A calling thread slower than its worker: the worker runs ahead and
  // claims regions the calling thread would have read.
  bool slow_accept = false;

  void read(StretchReading<EchoWork>& r) const {
    r.next_packet();
    const std::string& pa = r.cursor.pa;
    const std::int16_t id = pa.size() >= 4 ? hex_to_integer(std::string_view(pa).substr(0, 4)) : -1;
    if (id == packet_id::kOwnCharacter) {
      r.stretch.state = pa.size();
      r.stretch.state_set = true;
    }
    r.stretch.out.seen.push_back({id, r.stretch.state});
    ++r.stretch.counters.packets;
  }
  bool accept(const Stretch<EchoWork>& s) {
    if (slow_accept) std::this_thread::sleep_for(std::chrono::microseconds(100));
    if (s.end < last_end) order_kept = false;
    last_end = s.end;
    seen.insert(seen.end(), s.out.seen.begin(), s.out.seen.end());
    return true;
  }
  std::vector<Seen> seen;
  std::uint64_t last_end = 0;
  bool order_kept = true;
};

TEST(StretchPassTest, DriverHandsOverWhatOneReaderSees) {
  std::mt19937 rng(3);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const Round r = make_round(round, rng, 300);
    const MemorySource in(r.log);
    std::vector<Seen> expected;
    {
      LogStreamState state;
      LogReader reader(state);
      reader.open_input(in);
      std::string pa;
      std::size_t own = 5;
      while (!reader.input_ended()) {
        reader.next_packet(pa);
        const std::int16_t id = pa.size() >= 4 ? hex_to_integer(std::string_view(pa).substr(0, 4)) : -1;
        if (id == packet_id::kOwnCharacter) own = pa.size();
        expected.push_back({id, own});
      }
    }
    // The last: two threads, the calling thread reading the regions its
    // worker did not claim.
    const StretchOptions ways[] = {{1, r.split.region_bytes}, r.split, {2, r.split.region_bytes}};
    for (const StretchOptions& o : ways) {
      EchoWork work;
      work.calling_thread_reads = &o == &ways[2];
      work.slow_accept = work.calling_thread_reads && round % 2 == 0;
      const auto pass = run_stretch_pass(in, work, std::size_t{5}, o);
      ASSERT_TRUE(pass.ok) << pass.error;
      EXPECT_TRUE(work.order_kept);
      EXPECT_EQ(work.seen, expected);
      EXPECT_EQ(pass.counters.packets, expected.size());
      EXPECT_EQ(pass.state, expected.empty() ? 5 : expected.back().state);
    }
  }
}

TEST(StretchPassTest, SplitSaveEqualsOnePass) {
  std::mt19937 rng(5);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    TempDir dir;
    const Round r = make_round(round, rng, 300);
    const MemorySource in(r.log);

    // Counting the own name left makes the own character matter to every stretch.
    const bool own_left = round % 3 == 1;
    const Saved one = save(dir, in, r.settings, r.own_in, StretchOptions{1, r.split.region_bytes}, own_left);
    const Saved many = save(dir, in, r.settings, r.own_in, r.split, own_left);
    ASSERT_TRUE(one.ok);
    ASSERT_TRUE(many.ok);
    EXPECT_EQ(many.bytes, one.bytes);
    EXPECT_EQ(many.problems, one.problems);
    EXPECT_EQ(many.problem_total, one.problem_total);
    EXPECT_EQ(many.own, one.own);
    EXPECT_TRUE(many.report == one.report);  // only the readings that stand count
    EXPECT_EQ(one.report.packets_read, packets_in(in));

    std::string e1, e2;
    EXPECT_EQ(own_character_after_pass(in, &e2, r.split),
              own_character_after_pass(in, &e1, StretchOptions{1, r.split.region_bytes}));
  }
}

TEST(StretchPassTest, SplitRenderEqualsOnePass) {
  std::mt19937 rng(9);
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    // Long enough for many pages, so page ends meet stretch ends.
    const Round r = make_round(round, rng, 2000);
    const MemorySource in(r.log);
    const View view = static_cast<View>(round % 4);
    RenderState one_st, many_st;
    // Half the split renders keep no finished page in memory.
    if (round % 2 == 1) many_st.pages.page.memory_bytes = 0;
    // Counting the own name left makes the own character matter to every stretch.
    const bool own_left = round % 3 == 1;
    RenderResult one = render_log(in, u"h", view, r.settings, one_st, {}, LogReader::kDefaultMaxLineBytes,
                                  StretchOptions{1, r.split.region_bytes}, own_left);
    RenderResult many =
        render_log(in, u"h", view, r.settings, many_st, {}, LogReader::kDefaultMaxLineBytes, r.split, own_left);
    ASSERT_TRUE(one.ok);
    ASSERT_TRUE(many.ok);
    EXPECT_EQ(many_st.pages.page, one_st.pages.page);
    EXPECT_EQ(many_st.pages.count, one_st.pages.count);
    EXPECT_EQ(many.kept, one.kept);
    EXPECT_TRUE(many.report == one.report);
    EXPECT_EQ(many.problems.total, one.problems.total);
    EXPECT_EQ(many_st.own, one_st.own);
    EXPECT_EQ(many_st.dpname, one_st.dpname);
    ASSERT_EQ(many_st.directory.count(), one_st.directory.count());
    for (std::size_t k = 0; k < one_st.directory.count(); ++k) {
      EXPECT_EQ(many_st.directory.name_at(static_cast<std::int32_t>(k)),
                one_st.directory.name_at(static_cast<std::int32_t>(k)));
    }
  }
}

// Lines longer than a reading thread hands over, among ordinary lines: at
// the file's start, inside a stretch, in a row, one an open packet runs into,
// one whose last packet runs on into the next line, one the own character is
// set in, one with a stray byte, and one at the end with no line end; one shorter line is longer
// than a stretch's read buffer but is kept. Regions far shorter than the
// lines put region starts inside them.
std::string log_with_long_lines() {
  gen::Options g;
  g.seed = 21;
  g.lines = 150;
  g.mix = gen::Mix::full;
  const std::string ordinary = gen::generate_text(g);
  const std::size_t third = ordinary.find("\r\n", ordinary.size() / 3) + 2;
  const std::size_t two_thirds = ordinary.find("\r\n", 2 * ordinary.size() / 3) + 2;
  const std::string pre = "12:00:00.000 srv:13000 S ";
  auto chat = [](std::size_t bytes, std::string middle = {}, std::size_t at = 2) {
    std::string hex;
    for (int i = 0; hex.size() < bytes; ++i) {
      hex += gen::PacketBuilder(packet_id::kOpenChatReceived).dword(1 + i % 7).str("ソラ and Ann " + std::to_string(i)).framed();
      if (!middle.empty() && hex.size() > bytes / at) hex += std::exchange(middle, {});
    }
    return hex;
  };
  const std::string own =
      gen::PacketBuilder(packet_id::kOwnCharacter).dword(3).dword(500003).dword(0).byte(1).str("Ann").framed();
  const std::size_t long_line = LogReader::kHandOverBytes + (LogReader::kHandOverBytes >> 3);
  const std::string open = gen::PacketBuilder(packet_id::kOpenChatSent).str("across the line end").framed();
  std::string log = pre + chat(long_line) + "\r\n";
  log += ordinary.substr(0, third);
  // Cut in several parts, the own character set in the first: the parts
  // behind it show the own name masked whichever thread reads them.
  log += pre + chat(3 * long_line, own, 8) + "\r\n" + pre + chat(long_line) + "\r\n";
  log += pre + chat(300 << 10) + "\r\n" + pre + chat(2 * long_line, "Z") + "\r\n";
  // A length with the top bit set drops the rest of its line.
  log += pre + chat(2 * long_line, "8123") + "\r\n";
  log += pre + open.substr(0, 20) + "\r\n" + pre + open.substr(20) + chat(long_line) + "\r\n";
  log += ordinary.substr(third, two_thirds - third);
  log += pre + chat(long_line) + open.substr(0, 30) + "\r\n" + pre + open.substr(30) + "\r\n";
  log += ordinary.substr(two_thirds);
  return log + pre + chat(long_line);
}

// Reads inside [from, to) on threads other than the caller's are slow, so
// that the calling thread reads parts of a long line there itself.
class SlowHelpers final : public LogSource {
 public:
  SlowHelpers(const LogSource& inner, std::uint64_t from, std::uint64_t to)
      : LogSource(inner.name()), inner_(inner), from_(from), to_(to) {}
  std::uint64_t size() const override { return inner_.size(); }
  bool read_at(std::uint64_t offset, char* data, std::size_t size, std::size_t& got,
               std::string* error) const override {
    if (std::this_thread::get_id() != caller_ && offset < to_ && offset + size > from_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    return inner_.read_at(offset, data, size, got, error);
  }
  bool unchanged(std::string* error) const override { return inner_.unchanged(error); }

 private:
  const LogSource& inner_;
  std::uint64_t from_, to_;
  std::thread::id caller_ = std::this_thread::get_id();
};

TEST(StretchPassTest, LongLinesInsideStretchesEqualOnePass) {
  TempDir dir;
  const std::string text = log_with_long_lines();
  const MemorySource in(text);
  // The line the own character is set in.
  const std::string own_hex =
      gen::PacketBuilder(packet_id::kOwnCharacter).dword(3).dword(500003).dword(0).byte(1).str("Ann").framed();
  const std::size_t own_at = text.find(own_hex);
  ASSERT_NE(own_at, std::string::npos);
  const SlowHelpers slow(in, text.rfind('\n', own_at) + 1, text.find('\r', own_at));
  FilterSettings masked;
  masked.value[box::kPrivacy] = masked.value[box::kOwnName] = 0;
  // Lines whose packets are all removed leave nothing, not even a prefix.
  FilterSettings no_open = masked;
  no_open.value[box::kOpen] = 0;
  const std::pair<const char*, FilterSettings> cases[] = {
      {"start values", {}}, {"masked", masked}, {"no open chat", no_open}};
  for (const auto& [name, settings] : cases) {
    SCOPED_TRACE(name);
    const StretchOptions one{1, 100 << 10}, many{4, 100 << 10};
    const Saved a = save(dir, in, settings, OwnCharacter{}, one, true);
    const Saved b = save(dir, in, settings, OwnCharacter{}, many, true);
    ASSERT_TRUE(a.ok);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.bytes, a.bytes);
    EXPECT_EQ(b.problems, a.problems);
    EXPECT_EQ(b.own, a.own);
    EXPECT_TRUE(b.report == a.report);
    EchoWork a_echo, b_echo;
    ASSERT_TRUE(run_stretch_pass(in, a_echo, std::size_t{5}, one).ok);
    ASSERT_TRUE(run_stretch_pass(in, b_echo, std::size_t{5}, many).ok);
    EXPECT_TRUE(b_echo.order_kept);
    EXPECT_EQ(b_echo.seen, a_echo.seen);
    // A line limit below the longest lines passes them over. On two threads
    // the calling thread reads regions too, long lines among them.
    const StretchOptions two{2, 100 << 10};
    for (std::size_t limit : {LogReader::kDefaultMaxLineBytes, std::size_t{2} << 20}) {
      for (View view : {View::chat, View::name}) {
        if (view == View::name && limit != LogReader::kDefaultMaxLineBytes) continue;
        for (const StretchOptions* split : {&many, &two}) {
          SCOPED_TRACE(split->threads);
          RenderState a_st, b_st;
          const RenderResult a_r = render_log(in, u"h", view, settings, a_st, {}, limit, one, true);
          const RenderResult b_r = render_log(in, u"h", view, settings, b_st, {}, limit, *split, true);
          ASSERT_TRUE(a_r.ok);
          ASSERT_TRUE(b_r.ok);
          EXPECT_EQ(b_st.pages.page, a_st.pages.page);
          EXPECT_EQ(b_st.pages.count, a_st.pages.count);
          EXPECT_EQ(b_st.own, a_st.own);
          EXPECT_EQ(b_r.problems.total, a_r.problems.total);
        }
      }
    }
    RenderState a_st, b_st;
    ASSERT_TRUE(render_log(in, u"h", View::chat, settings, a_st, {}, LogReader::kDefaultMaxLineBytes, one, true).ok);
    ASSERT_TRUE(render_log(slow, u"h", View::chat, settings, b_st, {}, LogReader::kDefaultMaxLineBytes, two, true).ok);
    EXPECT_EQ(b_st.pages.page, a_st.pages.page);
    EXPECT_EQ(b_st.own, a_st.own);
  }
}

// Every read on a thread other than the caller's runs out of memory.
class StarvedReaders final : public LogSource {
 public:
  explicit StarvedReaders(const LogSource& inner) : LogSource(inner.name()), inner_(inner) {}
  std::uint64_t size() const override { return inner_.size(); }
  bool read_at(std::uint64_t offset, char* data, std::size_t size, std::size_t& got,
               std::string* error) const override {
    if (std::this_thread::get_id() != caller_) throw std::bad_alloc();
    return inner_.read_at(offset, data, size, got, error);
  }
  bool unchanged(std::string* error) const override { return inner_.unchanged(error); }

 private:
  const LogSource& inner_;
  std::thread::id caller_ = std::this_thread::get_id();
};

TEST(StretchPassTest, ReadingThreadsOutOfMemoryLeaveThePassToTheCaller) {
  std::mt19937 rng(3);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    TempDir dir;
    const Round r = make_round(round, rng, 300);
    const MemorySource in(r.log);
    const StarvedReaders starved(in);
    const Saved one = save(dir, in, r.settings, r.own_in, StretchOptions{1, r.split.region_bytes});
    const Saved many = save(dir, starved, r.settings, r.own_in, r.split);
    ASSERT_TRUE(one.ok);
    ASSERT_TRUE(many.ok);
    EXPECT_EQ(many.bytes, one.bytes);
    EXPECT_TRUE(many.report == one.report);

    RenderState one_st, many_st;
    ASSERT_TRUE(render_log(in, u"h", View::chat, r.settings, one_st, {}, LogReader::kDefaultMaxLineBytes,
                           StretchOptions{1, r.split.region_bytes})
                    .ok);
    ASSERT_TRUE(
        render_log(starved, u"h", View::chat, r.settings, many_st, {}, LogReader::kDefaultMaxLineBytes, r.split).ok);
    EXPECT_EQ(many_st.pages.page, one_st.pages.page);
  }
}

TEST(StretchPassTest, PageCheckRunsBeforeEveryPacketReadShownOrNot) {
  // A page filled by the last packet shown, followed only by a removed
  // packet, still opens a new page: 71 lines of 214 units pass the limit.
  std::string log;
  for (int i = 0; i < 71; ++i) {
    log += "t a:1 S " + gen::PacketBuilder(packet_id::kSystemMessage00BF).dword(0).str(std::string(200, 'a')).framed() +
           "\r\n";
  }
  log += "t a:1 S " + gen::PacketBuilder(packet_id::kOpenChatSent).str("bye").framed() + "\r\n";
  const MemorySource in(log);
  FilterSettings s;
  s.value[box::kOpen] = 0;
  RenderState one_st, many_st;
  render_log(in, u"h", View::chat, s, one_st, {}, LogReader::kDefaultMaxLineBytes, {1, 300});
  render_log(in, u"h", View::chat, s, many_st, {}, LogReader::kDefaultMaxLineBytes, {3, 300});
  EXPECT_EQ(one_st.pages.count, 2);
  EXPECT_EQ(many_st.pages.page, one_st.pages.page);
}

}  // namespace
}  // namespace torv
