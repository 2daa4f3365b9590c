// The pages of a render. Finished pages are held in memory up to a limit;
// the rest go to a temporary file that has no name (it is removed as soon as
// it is made, so no other program can open it and it goes with the process
// however that ends) and come back from it when shown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace torv {

// Where a PageStore can send its finished pages instead of keeping them.
struct PageSink {
  virtual ~PageSink() = default;
  // The pages in order, on the thread that builds them.
  virtual void take(std::u16string&& page) = 0;
};

class PageStore {
 public:
  // When set, finished pages go there and are not kept: page[i] of them is
  // empty. For a command that writes them out once.
  PageSink* sink = nullptr;
  // Bytes of finished pages held in memory before the rest go to the file.
  static constexpr std::size_t kDefaultMemoryBytes = std::size_t{8} << 20;
  std::size_t memory_bytes = kDefaultMemoryBytes;

  std::size_t size() const { return spans_.size() + (has_last_ ? 1 : 0); }
  bool empty() const { return size() == 0; }
  // Page i + 1's text; empty outside. Safe to call from several threads.
  std::u16string operator[](std::size_t i) const;
  std::u16string at(std::size_t i) const { return (*this)[i]; }
  void append_to(std::u16string& out, std::size_t i) const;
  // The page being built.
  std::u16string& back() { return last_; }
  const std::u16string& back() const { return last_; }
  // Finishes the page being built and begins the next with text.
  void push_back(std::u16string text);
  void clear();
  // True once a page lives in a file.
  bool spilled() const;
  bool operator==(const PageStore& other) const;

 private:
  struct Spill;
  struct Span {
    std::int64_t held = kInFile;  // index into held_, or one of these
    static constexpr std::int64_t kInFile = -1;
    static constexpr std::int64_t kSunk = -2;
    std::size_t file = 0;
    std::uint64_t offset = 0;  // in that file, bytes
    std::uint64_t units = 0;
  };
  void finish_last();

  std::vector<Span> spans_;  // the finished pages
  std::vector<std::u16string> held_;
  std::size_t held_bytes_ = 0;
  std::u16string last_;
  bool has_last_ = false;
  std::shared_ptr<Spill> spill_;  // copies share the file; pages once written never change
};

}  // namespace torv
