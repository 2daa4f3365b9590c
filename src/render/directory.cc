#include "render/directory.h"

#include "render/number_text.h"

namespace torv {

std::int32_t Directory::get_svid(std::int32_t id) const {
  auto it = slot_of_.find(id);
  return it == slot_of_.end() ? -1 : it->second;
}

std::int32_t Directory::post_svid(std::int32_t id, std::u16string n) {
  auto [it, added] = slot_of_.try_emplace(id, static_cast<std::int32_t>(ids_.size()));
  if (added) {
    ids_.push_back(id);
    names_.push_back(std::move(n));
  } else {
    names_[static_cast<std::size_t>(it->second)] = std::move(n);
  }
  return 0;
}

void Directory::clear() {
  ids_.clear();
  names_.clear();
  slot_of_.clear();
}

void Directory::append_speaker_label(std::u16string& out, std::int32_t id) const {
  std::int32_t k = get_svid(id);
  if (k < 0) {
    out += u"不明";
    append_number_text(out, id);
  } else {
    out += names_[static_cast<std::size_t>(k)];
  }
  out += u" : ";
}

}  // namespace torv
