// The window, offscreen, on one log: its memory above its idle size once the
// log is shown, and how long showing a page takes, at the start, the middle
// and the end of the log (the pages there come from the temporary file).
//   QT_QPA_PLATFORM=offscreen torv-window-bench LOG
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "ui/qt_window.h"

namespace {

// VmRSS or VmHWM of this process, MB.
long status_mb(const char* key) {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line)) {
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size())) / 1024;
  }
  return -1;
}

double ms_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: torv-window-bench LOG\n", stderr);
    return 2;
  }
  QApplication app(argc, argv);
  torv::QtWindow window(QApplication::applicationDirPath(), QString());
  window.show();
  window.logic().load();
  QApplication::processEvents();
  const long idle = status_mb("VmRSS:");

  auto t = std::chrono::steady_clock::now();
  window.logic().open_dropped(QString::fromLocal8Bit(argv[1]).toStdU16String());
  const double open_ms = ms_since(t);
  const torv::RenderState& st = window.logic().render_state();
  const std::int32_t count = st.pages.count;
  std::printf("window: idle %ld MB; log shown in %.0f ms, %d pages, peak %ld MB (%ld above idle)\n", idle, open_ms,
              count, status_mb("VmHWM:"), status_mb("VmHWM:") - idle);

  // The next-page button from page 1, then pages anywhere in the log: the
  // window keeps no other way to jump, so the bench sets the current page
  // and shows it as the buttons do.
  t = std::chrono::steady_clock::now();
  window.logic().command6_click();
  QApplication::processEvents();
  double worst = ms_since(t);
  std::printf("  next page (to 2): %.1f ms\n", worst);
  auto& pages = const_cast<torv::Pages&>(st.pages);
  for (std::int32_t n : {1, count / 4, count / 2, count - 1, count}) {
    if (n < 1) continue;
    pages.current = n;
    t = std::chrono::steady_clock::now();
    window.logic().view_sub();
    QApplication::processEvents();
    const double ms = ms_since(t);
    if (ms > worst) worst = ms;
    std::printf("  page %d of %d: %.1f ms\n", n, count, ms);
  }
  std::printf("  slowest page shown: %.1f ms; peak %ld MB (%ld above idle)\n", worst, status_mb("VmHWM:"),
              status_mb("VmHWM:") - idle);
  return 0;
}
