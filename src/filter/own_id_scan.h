// A quick look over raw log bytes for where a packet 511 could be: false
// only where framing them finds none in well-formed text. Its id's digits
// then stand together somewhere ("01FF", or "1FF" at a hex's start or before
// a byte that is no digit), or a line's hex begins with the rest of them
// ("F", "FF" or "1FF": the id cut by a line end). Either case of digit.
#pragma once

#include <string_view>

namespace torv {

bool may_hold_own_character(std::string_view bytes);

namespace own_id_scan_detail {
// The ways the look is made, each the same answer; the vector ways where
// the processor has them (avx2: where it says so at run time).
bool plain(std::string_view bytes);
bool sse2(std::string_view bytes);
bool avx2(std::string_view bytes);
bool has_sse2();
bool has_avx2();
}  // namespace own_id_scan_detail

}  // namespace torv
