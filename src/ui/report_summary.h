// The report of a pass as the window words it: one line for the status
// line, and the whole of it for the status line's box.
#pragma once

#include <string>

#include "filter/pass_report.h"

namespace torv {

// "削除 N 件・置換 M 件・自キャラ名 K 件", and the own name still left, if any.
std::u16string report_summary(const PassReport& report);
// Every count, one to a line; written_label names the written packets
// ("書き出したパケット" for a save, "表示したパケット" for a render).
std::u16string report_details(const PassReport& report, std::u16string_view written_label);

}  // namespace torv
