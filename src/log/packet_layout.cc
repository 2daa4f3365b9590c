#include "log/packet_layout.h"

namespace torv {
namespace {

const std::u16string kNone;

}  // namespace

const std::u16string& PacketFields::text(Field f) const {
  for (std::size_t i = 0; i < used_; ++i) {
    if (texts_[i].field == f) return texts_[i].value;
  }
  return kNone;
}

std::size_t PacketFields::count(Field f) const {
  std::size_t n = 0;
  for (std::size_t i = 0; i < used_; ++i) n += texts_[i].field == f;
  for (const auto& [field, value] : numbers_) n += field == f;
  return n;
}

std::int32_t PacketFields::number(Field f) const {
  for (const auto& [field, value] : numbers_) {
    if (field == f) return value;
  }
  return 0;
}

void PacketFields::read(std::int16_t packet, FieldCursor& c) {
  used_ = 0;
  numbers_.clear();
  walk_fields(packet, c,
              FieldVisitor{[&](Field f) {
                             if (used_ == texts_.size()) texts_.push_back({f, {}});
                             Text& t = texts_[used_++];
                             t.field = f;
                             t.value.clear();
                             c.append_str(t.value);
                           },
                           [&](Field f, std::int32_t value) { numbers_.emplace_back(f, value); }});
}

}  // namespace torv
