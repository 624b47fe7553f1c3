// A program that opens the standard file dialogs, for trying them by hand
// and for the end-to-end tests: F3 opens the file dialog for "*.QVN" files,
// F4 the change-directory dialog, F7 a list box of colours. The Files
// window shows the name and the colour chosen last and the process's
// current directory; the file chosen is opened, and the window says how
// many bytes it holds or that it cannot be opened.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/file_paths.h"
#include "tui/dialogs/button.h"
#include "tui/dialogs/chdir_dialog.h"
#include "tui/dialogs/dialog.h"
#include "tui/dialogs/file_dialog.h"
#include "tui/dialogs/list_box.h"
#include "tui/objects/counted_str.h"
#include "tui/objects/string_collection.h"
#include "tui/screen/name_encoding.h"
#include "tui/terminal/curses_terminal.h"
#include "tui/widgets/application.h"
#include "tui/widgets/desktop.h"
#include "tui/widgets/menu_bar.h"
#include "tui/widgets/scroll_bar.h"
#include "tui/widgets/status_line.h"
#include "tui/widgets/window.h"

namespace {

enum : Command {
  cmOpenFile = 100,
  cmChangeDirectory = 101,
  cmPickColour = 102,
};

// A list box of colours: Space or a double click on one chooses it, as OK
// does.
class ColourDialog : public TDialog {
 public:
  ColourDialog() : TDialog(TRect(0, 0, 30, 12), "Colours") {
    Options |= ofCentered;
    TScrollBar* bar = Insert(std::make_unique<TScrollBar>(TRect(27, 2, 28, 8)));
    Insert(std::make_unique<TListBox>(TRect(2, 2, 27, 8), 1, bar));
    Insert(std::make_unique<TButton>(TRect(10, 9, 20, 11), "O~K~", cmOK,
                                     bfDefault));
    SelectNext(false);
  }

  void HandleEvent(TEvent& event) override {
    if (event.What == evBroadcast &&
        event.Message.Command == cmListItemSelected) {
      event.What = evCommand;
      event.Message.Command = cmOK;
      event.Message.InfoPtr = nullptr;
    }
    TDialog::HandleEvent(event);
  }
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
    WriteStr(2, 2,
             ("Directory: " + DisplayName(CurrentDirectory())).substr(0, width),
             6);
    WriteStr(2, 3, ("Colour: " + Colour).substr(0, width), 6);
  }

  // As drawn.
  std::string File = "(none)";
  std::string Colour = "(none)";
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
      case cmPickColour:
        PickColour();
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
            name) == cmCancel)
      return;
    const std::string path(StrOf(name));
    off_t size = 0;
    const int fd = OpenRegularFile(SystemFiles(), path, size);
    std::string opened = ", cannot be opened";
    if (fd >= 0) {
      SystemFiles().Close(fd);
      opened = ", " + std::to_string(size) + " bytes";
    }
    window_->File = DisplayName(path) + opened;
  }

  void PickColour() {
    TStringCollection colours;
    for (const char* name : {"Black", "Blue", "Green", "Cyan", "Red", "Magenta",
                             "Brown", "Grey", "White"})
      colours.Insert(NewStr(name));
    TListBoxRec rec{&colours, 0};
    if (ExecuteDialog(std::make_unique<ColourDialog>(), &rec) != cmCancel &&
        rec.Selection >= 0 && rec.Selection < colours.Count())
      window_->Colour = std::string(StrOf(colours.At(rec.Selection)));
  }

  static std::unique_ptr<TStatusLine> StatusLine(TRect r) {
    r.a.y = r.b.y - 1;
    std::vector<TStatusItem> items = {
        TStatusItem{"~Alt+X~ Exit", kbAltX, cmQuit},
        TStatusItem{"~F3~ Open", kbF3, cmOpenFile},
        TStatusItem{"~F4~ Change dir", kbF4, cmChangeDirectory},
        TStatusItem{"~F7~ Colours", kbF7, cmPickColour},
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
  std::string whyNot;
  std::unique_ptr<Terminal> terminal =
      OpenCursesTerminal(TerminalOptionsFromEnvironment(), &whyNot);
  if (terminal == nullptr) {
    std::fprintf(stderr, "files_demo: cannot use this terminal: %s\n",
                 whyNot.c_str());
    return 1;
  }
  {
    FilesApp app(*terminal);
    app.Run();
  }
  return 0;
}
