// torv-packet-filter: the window.
#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

#include "ui/command_line.h"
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
  if (!display_available()) {
    std::fputs("torv-packet-filter: no display (DISPLAY is not set); run it under xvfb-run, "
               "or set QT_QPA_PLATFORM=offscreen\n", stderr);
    return 1;
  }
  QApplication app(argc, argv);
  // Ties the running window to its menu entry and icon once installed.
  QGuiApplication::setDesktopFileName(QStringLiteral("torv-packet-filter"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("torv-packet-filter")));
  QTranslator qt_ja;
  if (qt_ja.load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qt_ja);
  }
  std::vector<std::u16string> args;
  const QStringList list = QApplication::arguments();
  for (qsizetype i = 1; i < list.size(); ++i) args.push_back(list[i].toStdU16String());
  torv::QtWindow window(QApplication::applicationDirPath(), QString::fromStdU16String(torv::join_arguments(args)));
  window.show();
  window.logic().load();
  return app.exec();
}
