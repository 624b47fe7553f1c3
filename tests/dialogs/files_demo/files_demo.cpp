// A program that opens the standard file dialogs, for trying them by hand
// and for the end-to-end tests: F3 opens the file dialog for "*.QVN" files,
// F4 the change-directory dialog. The Files window shows the name chosen
// last and the process's current directory.
#include <cstdio>
#include <memory>
#include <string>

#include "tui/dialogs/chdir_dialog.h"
#include "tui/dialogs/file_dialog.h"
#include "tui/objects/counted_str.h"
#include "tui/terminal/curses_terminal.h"
#include "tui/widgets/application.h"
#include "tui/widgets/desktop.h"
#include "tui/widgets/menu_bar.h"
#include "tui/widgets/status_line.h"
#include "tui/widgets/window.h"

namespace {

enum : Command {
  cmOpenFile = 100,
  cmChangeDirectory = 101,
};

// The history lists of the two dialogs' lines.
constexpr uint8_t kFileHistory = 1;
constexpr uint8_t kDirHistory = 100;

class FilesWindow : public TWindow {
 public:
  explicit FilesWindow(const TRect& bounds) : TWindow(bounds, "Files", 1) {
    Flags = wfMove;
  }

  void Draw() override {
    TWindow::Draw();
    const int width = Size.x - 4;
    WriteStr(2, 1, ("File: " + File).substr(0, width), 6);
    WriteStr(2, 2, ("Directory: " + CurrentDirectory()).substr(0, width), 6);
  }

  std::string File = "(none)";
};

class FilesApp : public TApplication {
 public:
  explicit FilesApp(Terminal& terminal)
      : TApplication(terminal, {&StatusLine, &InitMenuBar, &InitDesktop}) {
    window_ = static_cast<FilesWindow*>(
        InsertWindow(std::make_unique<FilesWindow>(TRect(0, 0, 80, 5))));
  }

  void HandleEvent(TEvent& event) override {
    TApplication::HandleEvent(event);
    if (event.What != evCommand)
      return;
    switch (event.Message.Command) {
      case cmOpenFile:
        OpenFile();
        break;
      case cmChangeDirectory:
        ExecuteDialog(std::make_unique<TChDirDialog>(cdNormal, kDirHistory),
                      nullptr);
        break;
      default:
        return;
    }
    window_->DrawView();
    ClearEvent(event);
  }

 private:
  void OpenFile() {
    char name[kFileNameRecSize] = {};
    if (ExecuteDialog(
            std::make_unique<TFileDialog>("*.QVN", "Open a file", "~N~ame",
                                          fdOpenButton, kFileHistory),
            name) != cmCancel)
      window_->File = std::string(StrOf(name));
  }

  static std::unique_ptr<TStatusLine> StatusLine(TRect r) {
    r.a.y = r.b.y - 1;
    std::vector<TStatusItem> items = {
        TStatusItem{"~Alt+X~ Exit", kbAltX, cmQuit},
        TStatusItem{"~F3~ Open", kbF3, cmOpenFile},
        TStatusItem{"~F4~ Change dir", kbF4, cmChangeDirectory},
    };
    for (TStatusItem& item : StdStatusKeys())
      items.push_back(std::move(item));
    std::vector<TStatusDef> defs;
    defs.push_back(TStatusDef{0, 0xFFFF, std::move(items)});
    return std::make_unique<TStatusLine>(r, std::move(defs));
  }

  FilesWindow* window_;
};

}  // namespace

int main() {
  std::unique_ptr<Terminal> terminal =
      OpenCursesTerminal(TerminalOptionsFromEnvironment());
  if (terminal == nullptr) {
    std::fputs("files_demo: cannot use this terminal\n", stderr);
    return 1;
  }
  {
    FilesApp app(*terminal);
    app.Run();
  }
  return 0;
}
