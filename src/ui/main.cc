// torv-packet-filter: the window.
#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>

#include "log/large_blocks.h"
#include "log/temporary_files.h"
#include "ui/command_line.h"
#include "ui/path_bytes.h"
#include "ui/qt_window.h"

namespace {

// Qt aborts with a long message when it finds no display; say it in one line.
bool display_available() {
#if defined(__linux__) || defined(__FreeBSD__)
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
#else
  return true;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  torv::return_large_blocks_to_the_system();
  if (!display_available()) {
    std::fputs("torv-packet-filter: no display (DISPLAY is not set); run it under xvfb-run, "
               "or set QT_QPA_PLATFORM=offscreen\n", stderr);
    return 1;
  }
  QApplication app(argc, argv);
  // Ties the running window to its menu entry and icon once installed.
  QGuiApplication::setDesktopFileName(QStringLiteral("torv-packet-filter"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("torv-packet-filter")));
  torv::install_japanese_translations();
  // The bytes of argv, not QApplication::arguments(), which turns a name
  // that is not UTF-8 into another name.
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i) args.push_back(torv::path_from_bytes(argv[i]));
  torv::remove_temporary_files_on_signals();
  // On the heap and never freed: at exit the pages of a huge log would take
  // seconds to give back, memory the system takes back at once anyway.
  auto* window = new torv::QtWindow(QApplication::applicationDirPath(),
                                    QString::fromStdU16String(torv::join_arguments(args)));
  window->show();
  window->logic().load();
  // Exit during the start-up pass comes before the event loop runs.
  const int status = window->ended() ? 0 : app.exec();
  std::fflush(nullptr);
  std::_Exit(status);
}