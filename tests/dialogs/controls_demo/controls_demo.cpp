// A program that shows the dialog controls at work, for trying them by
// hand and for the end-to-end tests: a test dialog with two validated input
// lines, their labels and three buttons, and a message box of each kind.
// What the last dialog or box answered shows in the Results window.
//
// The dialog's record starts with a number that holds a letter, so that
// pressing OK at once shows both validators: the name line (inserted last)
// is asked first, then the number line.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "tui/dialogs/button.h"
#include "tui/dialogs/dialog.h"
#include "tui/dialogs/input_line.h"
#include "tui/dialogs/label.h"
#include "tui/dialogs/message_box.h"
#include "tui/dialogs/static_text.h"
#include "tui/dialogs/validator.h"
#include "tui/terminal/curses_terminal.h"
#include "tui/widgets/application.h"
#include "tui/widgets/desktop.h"
#include "tui/widgets/menu.h"
#include "tui/widgets/menu_bar.h"
#include "tui/widgets/status_line.h"
#include "tui/widgets/window.h"

namespace {

// cmHello is handled inside TestDialog; the others come from the menu or the status line and end
// in ControlsApp::HandleEvent.
enum : Command {
  cmTestDialog = 100,
  cmWarningBox = 101,
  cmErrorBox = 102,
  cmInformationBox = 103,
  cmConfirmBox = 104,
  cmYesNoBox = 105,
  cmHello = 106,
};

// Each capacity serves twice: as the limit of its input line and as the size of its record field.
// The two must agree, because the line fills its part of the record by its own capacity.
constexpr int kNumberLen = 8;
constexpr int kNameLen = 20;

// The test dialog's data: two counted strings.
struct DialogRecord {
  // One length byte, then room for the longest text: 9 and 21 bytes. The fields stand in the order
  // in which TestDialog inserts its input lines, since the dialog moves its data in that order.
  uint8_t Number[kNumberLen + 1];
  uint8_t Name[kNameLen + 1];
};

// Stores the length and then the characters, with no terminator: "12a" becomes 3, '1', '2', 'a'.
// The text must fit the field's capacity, and bytes behind it keep their old values.
void SetCounted(uint8_t* field, std::string_view text) {
  field[0] = static_cast<uint8_t>(text.size());
  std::memcpy(field + 1, text.data(), text.size());
}

std::string Counted(const uint8_t* field) {
  return std::string(reinterpret_cast<const char*>(field + 1), field[0]);
}

// Refuses an empty name when the dialog is closed with OK.
class RequiredValidator : public TValidator {
 public:
  // Tests nothing but the length, so a single blank counts as a name.
  bool IsValid(const std::string& text) override { return !text.empty(); }
  void Error() override {
    // The leading \x03 centres the line. A letter from A to F or a digit right after it would be
    // read as part of the escape; P is not one.
    MessageBox("\x03Please enter a name.", mfError | mfOKButton);
  }
};

// The test dialog. Hello greets the name typed so far on the dialog's own
// greeting line, without closing it.
class TestDialog : public TDialog {
 public:
  // The order of the inserts sets the Tab order, the layout of the data record and, backwards, the
  // order of validation.
  TestDialog() : TDialog(TRect(0, 0, 50, 13), "Test dialog") {
    // The bounds then matter for their size alone: on a screen 80 columns wide the dialog starts
    // at column (80 - 50) / 2 = 15.
    Options |= ofCentered;
    number_ = Insert(std::make_unique<TInputLine>(
        TRect(13, 2, 25, 3), kNumberLen,
        std::make_unique<TFilterValidator>("0123456789")));
    // A label needs the pointer to its line, so the line goes in first.
    Insert(std::make_unique<TLabel>(TRect(2, 2, 12, 3), "~N~umber", number_));
    name_ = Insert(std::make_unique<TInputLine>(
        TRect(13, 4, 35, 5), kNameLen, std::make_unique<RequiredValidator>()));
    Insert(std::make_unique<TLabel>(TRect(2, 4, 12, 5), "N~a~me", name_));
    greeting_ = Insert(
        std::make_unique<TStaticText>(TRect(3, 6, 47, 7), "Not greeted yet"));
    Insert(std::make_unique<TButton>(TRect(3, 9, 13, 11), "O~K~", cmOK,
                                     bfDefault));
    Insert(std::make_unique<TButton>(TRect(15, 9, 25, 11), "Cancel", cmCancel,
                                     bfNormal));
    Insert(std::make_unique<TButton>(TRect(27, 9, 37, 11), "~H~ello", cmHello,
                                     bfNormal));
    // Comes after the last insert, to start with the focus in the number line.
    SelectNext(true);
  }

  void HandleEvent(TEvent& event) override {
    TDialog::HandleEvent(event);
    if (event.What == evCommand && event.Message.Command == cmHello) {
      // Reads the line directly, so no validator runs and the record stays as it is.
      greeting_->Text = "Hello, " + name_->Data + "!";
      // Setting Text does not repaint the view; without this call the old greeting would stay on
      // the screen.
      greeting_->DrawView();
      ClearEvent(event);
    }
  }

 private:
  // Not owned: Insert took the controls over, and they live as long as the dialog keeps them.
  TInputLine* number_;
  TInputLine* name_;
  TStaticText* greeting_;
};

// Shows the last answer.
class ResultsWindow : public TWindow {
 public:
  explicit ResultsWindow(const TRect& bounds) : TWindow(bounds, "Results", 1) {
    // Replaces the flags of an ordinary window. Without wfClose there is no close icon, which
    // matters because ControlsApp keeps a plain pointer to this window.
    Flags = wfMove;
    text_ = Insert(std::make_unique<TStaticText>(
        TRect(2, 1, Size.x - 2, Size.y - 1), "Nothing answered yet"));
  }

  void Show(const std::string& text) {
    text_->Text = text;
    text_->DrawView();
  }

 private:
  TStaticText* text_;
};

std::string AnswerName(Command c) {
  switch (c) {
    case cmOK:
      return "OK";
    case cmYes:
      return "Yes";
    case cmNo:
      return "No";
    // Any command not named above reads as Cancel too.
    default:
      return "Cancel";
  }
}

class ControlsApp : public TApplication {
 public:
  // The three factories are static because the base class is constructed before record_ and
  // results_ exist.
  explicit ControlsApp(Terminal& terminal)
      : TApplication(terminal, {&StatusLine, &MenuBar, &InitDesktop}) {
    SetCounted(record_.Number, "12a");
    SetCounted(record_.Name, "");
    auto* w =
        InsertWindow(std::make_unique<ResultsWindow>(TRect(0, 18, 80, 22)));
    results_ = static_cast<ResultsWindow*>(w);
  }

  void HandleEvent(TEvent& event) override {
    TApplication::HandleEvent(event);
    if (event.What != evCommand)
      return;
    switch (event.Message.Command) {
      case cmTestDialog:
        RunDialog();
        break;
      case cmWarningBox:
        Box("Warning", "This is a warning.", mfWarning | mfOKButton);
        break;
      case cmErrorBox:
        Box("Error", "Something went wrong.", mfError | mfOKCancel);
        break;
      case cmInformationBox:
        Box("Information", "\x03Just so you know.", mfInformation | mfOKButton);
        break;
      case cmConfirmBox:
        Box("Confirm", "Save the changes?", mfConfirmation | mfYesNoCancel);
        break;
      case cmYesNoBox:
        Box("Yes or no", "Go on?", mfConfirmation | mfYesButton | mfNoButton);
        break;
      // Leaves the event uncleared, as it belongs to somebody else.
      default:
        return;
    }
    ClearEvent(event);
  }

 private:
  void RunDialog() {
    // The dialog works on a copy, so Cancel leaves record_ as it was and the next dialog opens
    // with the last accepted values.
    DialogRecord data = record_;
    const Command c = ExecuteDialog(std::make_unique<TestDialog>(), &data);
    if (c == cmCancel) {
      results_->Show("Dialog: Cancel");
      return;
    }
    record_ = data;
    results_->Show(FormatStr(
        "Dialog: %s, number %s, name %s",
        {AnswerName(c), Counted(record_.Number), Counted(record_.Name)}));
  }

  // The name in what is the demo's own and not the box's title: the yes-or-no box is titled
  // "Confirm" but reported as "Yes or no box".
  void Box(std::string_view what, std::string_view text, uint16_t options) {
    const Command c = MessageBox(text, options);
    results_->Show(FormatStr("%s box: %s", {what, AnswerName(c)}));
  }

  static std::unique_ptr<TMenuBar> MenuBar(TRect r) {
    // Cuts the area handed in down to its top row; StatusLine keeps the bottom row in the same
    // way.
    r.b.y = r.a.y + 1;
    return std::make_unique<TMenuBar>(
        r, NewMenu({SubMenu(
               "~T~est", kbAltT,
               {MenuItem("~D~ialog...", cmTestDialog, kbF2, hcNoContext, "F2"),
                MenuLine(),
                MenuItem("~W~arning", cmWarningBox, kbF3, hcNoContext, "F3"),
                MenuItem("~E~rror", cmErrorBox, kbF4, hcNoContext, "F4"),
                MenuItem("~I~nformation", cmInformationBox, kbF7, hcNoContext,
                         "F7"),
                MenuItem("~C~onfirm", cmConfirmBox, kbF8, hcNoContext, "F8"),
                MenuItem("~Y~es or no", cmYesNoBox, kbF9, hcNoContext, "F9"),
                MenuLine(),
                MenuItem("E~x~it", cmQuit, kbAltX, hcNoContext, "Alt+X")})}));
  }

  static std::unique_ptr<TStatusLine> StatusLine(TRect r) {
    r.a.y = r.b.y - 1;
    std::vector<TStatusItem> items = {
        TStatusItem{"~Alt+X~ Exit", kbAltX, cmQuit},
        TStatusItem{"~F2~ Dialog", kbF2, cmTestDialog},
        TStatusItem{"~F3~ Warning", kbF3, cmWarningBox},
        TStatusItem{"~F4~ Error", kbF4, cmErrorBox},
        TStatusItem{"~F7~ Info", kbF7, cmInformationBox},
        TStatusItem{"~F8~ Confirm", kbF8, cmConfirmBox},
        TStatusItem{"~F9~ Yes/No", kbF9, cmYesNoBox},
    };
    for (TStatusItem& item : StdStatusKeys())
      items.push_back(std::move(item));
    std::vector<TStatusDef> defs;
    // The range spans all 16-bit help contexts, so this one set of keys serves throughout.
    defs.push_back(TStatusDef{0, 0xFFFF, std::move(items)});
    return std::make_unique<TStatusLine>(r, std::move(defs));
  }

  DialogRecord record_{};
  ResultsWindow* results_ = nullptr;
};

}  // namespace

int main() {
  std::string whyNot;
  std::unique_ptr<Terminal> terminal =
      OpenCursesTerminal(TerminalOptionsFromEnvironment(), &whyNot);
  if (terminal == nullptr) {
    std::fprintf(stderr, "controls_demo: cannot use this terminal: %s\n",
                 whyNot.c_str());
    return 1;
  }
  {
    // The application uses the terminal by reference, so it has to be gone first; the inner block
    // ends it before terminal is released.
    ControlsApp app(*terminal);
    app.Run();
  }
  return 0;
}
