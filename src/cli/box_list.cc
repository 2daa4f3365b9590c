/*
 * Switches boxes off from the text of an --off option. The list is cut at its commas, each item is
 * trimmed and looked up as a name or a number, and the setting at the index found becomes 0. Items
 * take effect from left to right, so when an unknown one is returned, those before it are already
 * off.
 */
#include "cli/box_list.h"

#include <utility>

namespace torv::cli {
namespace {

constexpr std::pair<std::string_view, int> kNames[] = {
    {"open", box::kOpen},         {"partner", box::kPartner},   {"party", box::kParty},
    {"ring", box::kRing},         {"whisper", box::kWhisper},   {"room", box::kChatRoom},
    {"job", box::kJob},           {"privacy", box::kPrivacy},   {"own-name", box::kOwnName},
    {"shout", box::kShout},       {"placed", box::kPlaced},
};

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::optional<int> box_of(std::string_view item) {
  for (auto [name, index] : kNames) {
    if (item == name) return index;
  }
  // The two-character limit keeps v at 99 or less, so it cannot overflow; "07" is read as 7, while
  // "007" is an unknown item.
  if (item.empty() || item.size() > 2) return std::nullopt;
  int v = 0;
  for (char c : item) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v >= box::kCount) return std::nullopt;
  return v;
}

}  // namespace

std::optional<std::string> apply_off_list(std::string_view list, FilterSettings& settings) {
  while (true) {
    auto comma = list.find(',');
    std::string_view item = trim(list.substr(0, comma));
    if (!item.empty()) {
      auto index = box_of(item);
      if (!index) return std::string(item);
      settings.value[static_cast<std::size_t>(*index)] = 0;
    }
    if (comma == std::string_view::npos) return std::nullopt;
    list.remove_prefix(comma + 1);
  }
}

}  // namespace torv::cli
