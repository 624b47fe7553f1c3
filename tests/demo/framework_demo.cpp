// A small program on the framework alone, for trying it by hand and for
// the end-to-end tests: a desktop with numbered windows, a menu bar, a
// status line, hot keys, a menu item whose command can be switched off and
// a dialog that names the front window.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "tui/dialogs/button.h"
#include "tui/dialogs/dialog.h"
#include "tui/dialogs/input_line.h"
#include "tui/dialogs/label.h"
#include "tui/terminal/curses_terminal.h"
#include "tui/widgets/application.h"
#include "tui/widgets/desktop.h"
#include "tui/widgets/frame.h"
#include "tui/widgets/menu.h"
#include "tui/widgets/menu_bar.h"
#include "tui/widgets/scroll_bar.h"
#include "tui/widgets/status_line.h"
#include "tui/widgets/window.h"

namespace {

// The menu and the status line send these numbers. DemoWindow answers cmGreet, and DemoApp answers
// cmNewWindow, cmToggle and cmName. Nothing here acts on cmSometimes; it only shows the enabled
// and disabled states.
enum : Command {
  cmNewWindow = 100,
  cmGreet = 101,
  cmToggle = 102,
  // Can be disabled, so below 256.
  cmSometimes = 103,
  cmName = 104,
};

// Limits both the input line and the record's text, which must agree.
constexpr int kNameLength = 30;

// The name dialog's record: its input line's counted string.
struct NameRecord {
  uint8_t Length = 0;
  char Text[kNameLength] = {};
};
// ExecuteDialog gets only a pointer to the record, so the layout must be exact: one length byte
// and 30 characters, 31 bytes without padding.
static_assert(sizeof(NameRecord) == kNameLength + 1);

// A window that shows its number and where its scroll bar stands, so that
// keys reaching the bar show on screen.
class DemoWindow : public TWindow {
 public:
  DemoWindow(const TRect& bounds, int16_t number)
      : TWindow(bounds, "Window " + std::to_string(number), number) {
    Options |= ofTileable;
    bar_ = StandardScrollBar(sbVertical | sbHandleKeyboard);
    // Starts at 0 in the range 0 to 20, with steps of 5 for a page and 1 for an arrow: Down and
    // then PgDn give 1 and 6.
    bar_->SetParams(0, 0, 20, 5, 1);
    EventMask |= evBroadcast;
  }

  void Draw() override {
    // The base class paints first, or it would cover the text.
    TWindow::Draw();
    const std::string text = "Value " + std::to_string(bar_->Value);
    WriteStr(2, 2, text, 6);
  }

  // The base class goes first, and an event it has cleared matches neither test below.
  void HandleEvent(TEvent& event) override {
    TWindow::HandleEvent(event);
    // Each window has its own bar, so the sender is compared; a change in another window's bar is
    // left alone.
    if (event.What == evBroadcast &&
        event.Message.Command == cmScrollBarChanged &&
        event.Message.InfoPtr == bar_) {
      DrawView();
      ClearEvent(event);
    } else if (event.What == evCommand && event.Message.Command == cmGreet) {
      Title = "Hello";
      // The title is drawn by the frame, so redrawing the frame is enough.
      Frame->DrawView();
      ClearEvent(event);
    }
  }

 private:
  TScrollBar* bar_;
};

class DemoApp : public TApplication {
 public:
  // The base class receives the factories before DemoApp's own members exist, so they are static
  // functions. The windows are made in the body, when count_ is already 0.
  explicit DemoApp(Terminal& terminal)
      : TApplication(terminal, {&DemoStatusLine, &DemoMenuBar, &InitDesktop}) {
    // Starts disabled, so the first cmToggle enables it.
    DisableCommand(cmSometimes);
    for (int i = 0; i < 3; ++i)
      NewWindow();
  }

  void HandleEvent(TEvent& event) override {
    TApplication::HandleEvent(event);
    if (event.What != evCommand)
      return;
    switch (event.Message.Command) {
      case cmNewWindow:
        NewWindow();
        break;
      case cmToggle:
        if (CommandEnabled(cmSometimes))
          DisableCommand(cmSometimes);
        else
          EnableCommand(cmSometimes);
        break;
      case cmName:
        NameFrontWindow();
        break;
      default:
        // Leaves the event uncleared, since the command was not handled here.
        return;
    }
    ClearEvent(event);
  }

 private:
  void NewWindow() {
    ++count_;
    // Each window is 36 columns by 12 lines and stands three columns right of and one line below
    // the one before: number 1 gets (3, 1, 39, 13), with the right and bottom edges exclusive. The
    // count never goes down, so a closed window's number is not used again.
    const TRect r(count_ * 3, count_, count_ * 3 + 36, count_ + 12);
    InsertWindow(std::make_unique<DemoWindow>(r, count_));
  }

  // The name typed into the dialog becomes the front window's title.
  void NameFrontWindow() {
    // Gives null both when the desktop has no current view and when that view is not a window.
    auto* window = dynamic_cast<TWindow*>(Desktop->Current);
    if (window == nullptr)
      return;
    auto d = std::make_unique<TDialog>(TRect(0, 0, 40, 10), "Name");
    d->Options |= ofCentered;
    // The dialog takes ownership; the plain pointer is kept for the label to refer to.
    auto* line = d->Insert(
        std::make_unique<TInputLine>(TRect(3, 3, 37, 4), kNameLength));
    d->Insert(std::make_unique<TLabel>(TRect(2, 2, 10, 3), "~T~itle", line));
    d->Insert(
        std::make_unique<TButton>(TRect(8, 6, 18, 8), "O~K~", cmOK, bfDefault));
    d->Insert(std::make_unique<TButton>(TRect(22, 6, 32, 8), "Cancel", cmCancel,
                                        bfNormal));
    // Puts the focus on the input line, so typing can start at once.
    d->SelectNext(true);
    NameRecord record;
    // Any other answer, such as Cancel, leaves the title as it was.
    if (ExecuteDialog(std::move(d), &record) != cmOK)
      return;
    // The length is passed because a name of 30 characters fills Text and leaves no room for a
    // NUL.
    window->Title.assign(record.Text, record.Length);
    window->Frame->DrawView();
  }

  static std::unique_ptr<TMenuBar> DemoMenuBar(TRect r) {
    r.b.y = r.a.y + 1;
    return std::make_unique<TMenuBar>(
        r,
        NewMenu({
            SubMenu(
                "~F~ile", kbAltF,
                {MenuItem("~N~ew window", cmNewWindow, kbF3, hcNoContext, "F3"),
                 MenuItem("~G~reet", cmGreet, kbCtrlG, hcNoContext, "Ctrl+G"),
                 MenuItem("~S~ometimes", cmSometimes, kbF4, hcNoContext, "F4"),
                 MenuItem("N~a~me...", cmName, kbF7, hcNoContext, "F7"),
                 MenuLine(), MenuItem("~D~OS shell", cmDosShell),
                 MenuItem("E~x~it", cmQuit, kbAltX, hcNoContext, "Alt+X")}),
            SubMenu(
                "~W~indow", kbAltW,
                {MenuItem("~T~ile", cmTile), MenuItem("C~a~scade", cmCascade),
                 MenuLine(),
                 MenuItem("~Z~oom", cmZoom, kbF5, hcNoContext, "F5"),
                 MenuItem("~N~ext", cmNext, kbF6, hcNoContext, "F6"),
                 MenuItem("~C~lose", cmClose, kbAltF3, hcNoContext, "Alt+F3"),
                 MenuItem("T~o~ggle Sometimes", cmToggle, kbCtrlT, hcNoContext,
                          "Ctrl+T")}),
        }));
  }

  static std::unique_ptr<TStatusLine> DemoStatusLine(TRect r) {
    r.a.y = r.b.y - 1;
    std::vector<TStatusItem> items = {
        TStatusItem{"~Alt+X~ Exit", kbAltX, cmQuit},
        TStatusItem{"~F3~ New", kbF3, cmNewWindow},
        TStatusItem{"~F4~ Sometimes", kbF4, cmSometimes},
    };
    for (TStatusItem& item : StdStatusKeys())
      items.push_back(std::move(item));
    std::vector<TStatusDef> defs;
    // The range 0 to 0xFFFF covers every help context, so one set of items serves throughout.
    defs.push_back(TStatusDef{0, 0xFFFF, std::move(items)});
    return std::make_unique<TStatusLine>(r, std::move(defs));
  }

  int16_t count_ = 0;
};

}  // namespace

int main() {
  std::string whyNot;
  std::unique_ptr<Terminal> terminal =
      OpenCursesTerminal(TerminalOptionsFromEnvironment(), &whyNot);
  if (terminal == nullptr) {
    std::fprintf(stderr, "framework_demo: cannot use this terminal: %s\n",
                 whyNot.c_str());
    return 1;
  }
  {
    // The inner block destroys the application while the terminal it works on still exists.
    DemoApp app(*terminal);
    app.Run();
  }
  return 0;
}
