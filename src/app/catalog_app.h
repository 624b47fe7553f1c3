// CatalogApp: the application. It builds the menus and the status line,
// opens catalog windows, handles the commands that need no catalog window
// (new window, open, save all, close all, change directory, screen lines,
// info, about), enables the commands that the current catalog window can
// carry out (and the window commands while any catalog window exists),
// and keeps the desktop in the settings file between runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/program_info.h"
#include "catalog/row_search.h"
#include "tui/dialogs/dialog_host.h"
#include "tui/widgets/application.h"
#include "tui/widgets/menu_bar.h"
#include "views/catalog_services.h"

class CatalogWindow;

// The menu bar with the program's name and version at its right end.
class CatalogMenuBar : public TMenuBar {
 public:
  using TMenuBar::TMenuBar;

  void Draw() override;

  // "QUIRVANE v1.6".
  std::string Label;
};

class CatalogApp : public TApplication {
 public:
  // Restores the saved desktop, or opens one empty catalog window when
  // there is none and no catalog is named; then opens each of catalogs
  // (full paths) in a window of its own, in order, the last in front. The
  // terminal and files outlive the application.
  CatalogApp(Terminal& terminal,
             const ProgramInfo& info,
             FileSystem& files,
             const std::vector<std::string>& catalogs);
  ~CatalogApp() override;

  void HandleEvent(TEvent& event) override;
  // Enables the commands of the current window, then what every idle
  // moment does.
  void Idle() override;
  // While a catalog is read on a thread of its own, the idle moments come
  // often enough to take in its rows soon after the read ends.
  int IdleWaitMs() const override;
  // SIGHUP, SIGTERM and SIGINT: the rows of every modified catalog go to a
  // recovery file beside it, before the program ends.
  void Terminated(int signal) override;
  // The last effort of a crash, in its signal handler: the modified
  // catalogs of the running application go to their recovery copies,
  // each named on stderr, with only async-signal-safe calls. main hands
  // it to the terminal's crash handler.
  static void LastWords(int signal);
  // An event could not be handled for lack of memory: the user is told.
  // When even that cannot be done, the program cannot go on: the modified
  // catalogs go to their recovery files, the terminal is given back and
  // the program ends with status 1.
  void OutOfMemory() override;

  static std::unique_ptr<TMenuBar> InitMenuBar(TRect r);
  static std::unique_ptr<TStatusLine> InitStatusLine(TRect r);

  // Opens each of catalogs in a window of its own, or brings the window
  // that shows it already to the front. restored tells that the desktop
  // came from the settings file, whose windows keep their places.
  void OpenNamedCatalogs(const std::vector<std::string>& catalogs,
                         bool restored);
  // A new empty catalog window over the desktop, then every window
  // cascaded; null when the desktop refuses it. Cascading counts the
  // windows only as far as fit and moves none already in its place, so a
  // new window costs the same however many there are; a desktop that holds
  // TDesktop::kMaxViews views already refuses it, and the user is told.
  CatalogWindow* NewCatalogWindow();
  // True when the settings file's desktop was taken.
  bool RestoreDesktop();
  // Writes the settings file; tells the user when that fails. main calls
  // it once the run has ended, while the windows still exist.
  void SaveDesktop();

  // The number of catalog windows in existence; each window counts
  // itself.
  int16_t WindowCount = 0;

 private:
  // Enables the window commands while a catalog window exists, and the
  // entry and map list commands that the current one can carry out; the
  // set stays as it is while a dialog runs.
  void UpdateCommands();
  void ShowAbout();
  // Search/Find in catalogs: the dialog, then the rows found in the open
  // catalogs and, when asked, in the catalog files of a directory, in a
  // window of their own.
  void FindInCatalogs();
  // The catalog files of the directory typed (and below it), but for
  // those open in a window, with the progress of the search; Esc stops it
  // with what was found so far, and what could not be read is told once.
  void FindInCatalogFiles(const RowPattern& pattern,
                          std::string_view typedDirectory,
                          bool recursive,
                          std::vector<FoundRow>& found);
  // The catalog's window in front with row focused, the catalog opened in
  // a new window when none shows it.
  void ShowFound(const FoundRow& row);
  // Writes the rows of every modified catalog to its recovery copy; what
  // became of each, to tell.
  std::vector<std::string> WriteRecoveryCopies();
  // Each line on standard error after the program's name.
  static void TellOnStderr(const std::vector<std::string>& lines);

  ProgramInfo info_;
  TProgramHost host_;
  // Where LastWords puts copies that cannot go beside their catalogs, as
  // NUL-ended paths ended by null, made while memory may still be asked
  // for.
  std::vector<std::string> recoveryDirs_;
  std::vector<const char*> recoveryPaths_;
  // The application whose catalogs LastWords saves.
  static CatalogApp* running_;
  MessageBoxFailures failures_;
  CatalogServices services_;
};
