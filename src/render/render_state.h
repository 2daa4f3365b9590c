// What a render pass builds and leaves behind for the pager and the save.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "filter/packet_filter.h"
#include "log/field_cursor.h"
#include "log/packet_layout.h"
#include "render/directory.h"
#include "render/page_store.h"

namespace torv {

enum class View { chat = 0, event = 1, privacy = 2, name = 3 };

struct Pages {
  PageStore page;  // page[0] is page 1
  std::int32_t count = 1;
  std::int32_t current = 1;
};

struct RenderState {
  FieldCursor cursor;
  OwnCharacter own;
  // The own name as the views show it ("display name"), masked when the
  // privacy box is off; own.myname keeps it as received.
  std::u16string dpname = u"不明";
  Directory directory;
  // Working lists that live for one pass: later packets see what earlier
  // ones left in slots they do not overwrite. The views have always shown
  // such stale entries (a member list with more names than ids, a choice
  // with more texts than numbers), so renders keep reading as they did.
  std::vector<std::int32_t> member_ids;
  std::vector<std::u16string> member_names;
  std::vector<std::uint8_t> choice_numbers = std::vector<std::uint8_t>(256, 0);
  Pages pages;
};

// The job codes of job chat; a byte past the table shows "??".
std::u16string_view job_code(std::uint8_t job);

}  // namespace torv
