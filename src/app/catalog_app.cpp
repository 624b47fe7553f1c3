#include "app/catalog_app.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "app/command_line.h"
#include "app/saved_desktop.h"
#include "catalog/catalog_entry.h"
#include "catalog/row_search.h"
#include "platform/file_paths.h"
#include "text/short_string.h"
#include "tui/objects/counted_str.h"
#include "platform/file_paths.h"
#include "platform/safe_save.h"
#include "tui/dialogs/chdir_dialog.h"
#include "tui/dialogs/message_box.h"
#include "tui/objects/stream.h"
#include "tui/screen/name_encoding.h"
#include "tui/widgets/desktop.h"
#include "tui/widgets/menu.h"
#include "tui/widgets/status_line.h"
#include "tui/widgets/widget_streams.h"
#include "views/catalog_commands.h"
#include "views/catalog_window.h"
#include "views/find_dialogs.h"
#include "views/found_window.h"
#include "views/progress_box.h"

namespace {

constexpr uint8_t kChangeDirHistory = 100;
// The largest settings file read: the desktop of the most windows a
// desktop holds takes a few MiB.
constexpr size_t kMaxSettingsSize = 64 << 20;
// Where the rows of a modified catalog without a name go when the program
// is made to end: the settings directory.
constexpr const char* kRecoveryName = "QUIRVANE.save";

// "\x03" centres a line and "\r" ends it. A hex escape takes in every hex digit that follows, so
// the text may join on directly only because "Q" and "<" are none.
constexpr const char* kInfoText = "\x03Quirvane\r\x03<filename> <ext> <map>";

}  // namespace

void CatalogMenuBar::Draw() {
  TMenuBar::Draw();
  // On 80 columns a label of 13 characters starts at 80 - 13 - 1 = 66, which leaves the last
  // column blank.
  const int x = Size.x - static_cast<int>(Label.size()) - 1;
  WriteStr(x, 0, Label, 1);
}

CatalogApp::CatalogApp(Terminal& terminal,
                       const ProgramInfo& info,
                       FileSystem& files,
                       const std::vector<std::string>& catalogs)
    : TApplication(terminal, {&InitStatusLine, &InitMenuBar, &InitDesktop}),
      info_(info),
      host_(this),
      failures_(host_),
      services_(files, failures_, host_, WindowCount) {
  services_.SpareDir = info_.SettingsDir;
  recoveryDirs_ = services_.RecoveryDirs();
  for (const std::string& dir : recoveryDirs_)
    recoveryPaths_.push_back(dir.c_str());
  recoveryPaths_.push_back(nullptr);
  running_ = this;
  if (auto* bar = dynamic_cast<CatalogMenuBar*>(MenuBar)) {
    bar->Label = info_.ProgramName + " " + std::string(kProgramVersion);
    bar->DrawView();
  }
  const bool restored = RestoreDesktop();
  if (!restored) {
    Desktop->TileColumnsFirst = true;
    WindowCount = 0;
    if (catalogs.empty())
      NewCatalogWindow();
  }
  OpenNamedCatalogs(catalogs, restored);
  UpdateCommands();
}

CatalogApp* CatalogApp::running_ = nullptr;

CatalogApp::~CatalogApp() {
  running_ = nullptr;
  // The windows count themselves in the services, which go before the
  // framework's destructor would take the desktop down.
  if (Desktop != nullptr) {
    Delete(Desktop);
    Desktop = nullptr;
  }
}

std::unique_ptr<TMenuBar> CatalogApp::InitMenuBar(TRect r) {
  r.b.y = r.a.y + 1;
  return std::make_unique<CatalogMenuBar>(
      r,
      NewMenu({
          SubMenu(
              "~F~ile", kbAltF,
              {MenuItem("~N~ew", cmNewCatalog),
               MenuItem("~O~pen...", cmOpenCatalog, kbF3, hcNoContext, "F3"),
               MenuItem("~S~ave", cmSaveCatalog, kbF2, hcNoContext, "F2"),
               MenuItem("Save ~a~s...", cmSaveCatalogAs),
               MenuItem("Save a~l~l", cmSaveAll),
               MenuItem("~R~evert", cmRevertCatalog),
               MenuItem("~E~xport...", cmExportCatalog), MenuLine(),
               MenuItem("~C~hange dir", cmChangeDir),
               MenuItem("~D~OS shell", cmDosShell),
               MenuItem("E~x~it", cmQuit, kbAltX, hcNoContext, "Alt+X")}),
          SubMenu(
              "~E~dit", kbAltE,
              {MenuItem("~A~dd", cmAddEntry, kbIns, hcNoContext, "Ins"),
               MenuItem("Add ~f~iles...", cmAddFiles),
               MenuItem("~C~hange", cmChangeEntry, kbEnter, hcNoContext,
                        "Enter"),
               MenuItem("~D~elete", cmDeleteEntry, kbDel, hcNoContext, "Del"),
               MenuLine(),
               MenuItem("~U~ndo", cmUndo, kbAltBack, hcNoContext,
                        "Alt+Backspace"),
               MenuItem("~R~edo", cmRedo, kbCtrlY, hcNoContext, "Ctrl+Y")}),
          SubMenu(
              "~S~earch", kbAltS,
              {MenuItem("~F~ind", cmFindEntry, kbCtrlF, hcNoContext, "Ctrl+F"),
               MenuItem("Find ~a~gain", cmFindAgain, kbCtrlA, hcNoContext,
                        "Ctrl+A"),
               MenuItem("Find in ~c~atalogs...", cmFindInCatalogs, kbCtrlG,
                        hcNoContext, "Ctrl+G")}),
          SubMenu("~O~ptions", kbAltO,
                  {MenuItem("~E~GA lines", cmToggleEgaLines, kbCtrlE,
                            hcNoContext, "Ctrl+E"),
                   MenuLine(),
                   MenuItem("File~n~ame order", cmFileNameOrder, kbCtrlN,
                            hcNoContext, "Ctrl+N"),
                   MenuItem("~M~ap order", cmMapOrder, kbCtrlM, hcNoContext,
                            "Ctrl+M")}),
          SubMenu("~W~indow", kbAltW,
                  {MenuItem("~C~ascade", cmCascade), MenuItem("~T~ile", cmTile),
                   MenuItem("Cl~o~se all", cmCloseAll), MenuLine(),
                   MenuItem("~N~ew window", cmNewWindow)}),
          SubMenu("~H~elp", kbAltH,
                  {MenuItem("~I~nfo", cmInfo, kbF1, hcNoContext, "F1"),
                   MenuItem("~A~bout", cmAbout), MenuLine(),
                   MenuItem("~M~ap list", cmMapList, kbF4, hcNoContext, "F4")}),
      }));
}

std::unique_ptr<TStatusLine> CatalogApp::InitStatusLine(TRect r) {
  // On a 25-row screen this leaves the row from 24 up to 25, the last one.
  r.a.y = r.b.y - 1;
  std::vector<TStatusDef> defs;
  defs.push_back(StatusDef(0, 0xFFFF,
                           {StatusKey("~F2~ Save", kbF2, cmSaveCatalog),
                            StatusKey("~Alt+X~ Exit", kbAltX, cmQuit)})
                     .Add(StdStatusKeys()));
  return std::make_unique<TStatusLine>(r, std::move(defs));
}

void CatalogApp::UpdateCommands() {
  TCommandSet enabled;
  if (WindowCount > 0) {
    const TView* current = Desktop != nullptr ? Desktop->Current : nullptr;
    if (current != nullptr && (current->State & sfModal) != 0)
      return;
    enabled = WindowCommands();
    if (const auto* window = dynamic_cast<const CatalogWindow*>(current))
      enabled += window->EnabledCommands();
  }
  TCommandSet disabled = WindowCommands() + EntryCommands() +
                         HistoryCommands() + MapListCommands();
  disabled -= enabled;
  EnableCommands(enabled);
  DisableCommands(disabled);
}

void CatalogApp::Idle() {
  // Catalogs whose reads are done take in their rows (the windows are
  // looked at only while a read goes on); then, whatever
  // changed since the last idle moment, the focus, a window's rows or its
  // order, the commands follow the window in front now.
  if (Desktop != nullptr && services_.ReadsGoingOn > 0) {
    Desktop->ForEach([](TView* view) {
      if (auto* window = dynamic_cast<CatalogWindow*>(view))
        window->PollRead();
    });
  }
  UpdateCommands();
  TApplication::Idle();
}

int CatalogApp::IdleWaitMs() const {
  constexpr int kReadLooks = 10;
  return services_.ReadsGoingOn > 0 ? kReadLooks : TApplication::IdleWaitMs();
}

void CatalogApp::HandleEvent(TEvent& event) {
  TApplication::HandleEvent(event);
  if (event.What != evCommand)
    return;
  switch (event.Message.Command) {
    case cmNewCatalog:
    case cmNewWindow:
      NewCatalogWindow();
      break;
    case cmOpenCatalog:
      // When the catalog chosen is in a window already, that one comes to
      // the front and the new one is not needed.
      if (CatalogWindow* window = NewCatalogWindow()) {
        if (!window->OpenCatalog())
          window->Close();
      }
      break;
    case cmSaveAll:
      Message(Desktop, evBroadcast, cmSaveCatalog, nullptr);
      break;
    case cmCloseAll:
      Message(Desktop, evBroadcast, cmCloseCatalog, nullptr);
      break;
    case cmChangeDir:
      ExecuteDialog(std::make_unique<TChDirDialog>(cdNormal, kChangeDirHistory),
                    nullptr);
      break;
    case cmToggleEgaLines:
      SetScreenMode(ScreenMode ^ smFont8x8);
      break;
    case cmFindInCatalogs:
      FindInCatalogs();
      break;
    case cmInfo:
      MessageBox(kInfoText, mfInformation | mfOKButton);
      break;
    case cmAbout:
      ShowAbout();
      break;
    default:
      return;
  }
  ClearEvent(event);
}

void CatalogApp::FindInCatalogs() {
  FindInCatalogsRec rec{};
  PutCounted(rec.Directory, DisplayName(CurrentDirectory(services_.Files)));
  if (host_.Execute(std::make_unique<FindInCatalogsDialog>(), rec) == cmCancel)
    return;
  RowPattern pattern{std::string(GetCounted(rec.Pattern)),
                     std::string(GetCounted(rec.Map))};
  if (!TrimSpaces(pattern.Map).empty())
    NormalizeMapCode(pattern.Map);
  else
    pattern.Map.clear();
  // The open catalogs as they stand now, unsaved changes and all.
  std::vector<FoundRow> found;
  Desktop->ForEach([&](TView* view) {
    if (auto* window = dynamic_cast<CatalogWindow*>(view)) {
      window->AwaitRows();
      FindInRows(pattern, window->FileName(), window->Rows(),
                 window->MapList(), found);
    }
  });
  if ((rec.Where & kAlsoDirectory) != 0)
    FindInCatalogFiles(pattern, GetCounted(rec.Directory),
                       (rec.Where & kSubdirectories) != 0, found);
  const std::string shown = pattern.File.empty() ? "*" : pattern.File;
  const std::string title =
      "Found: " + shown + (pattern.Map.empty() ? "" : ", map " + pattern.Map);
  if (found.empty()) {
    MessageBox("\x03No row matches " + shown +
                   (pattern.Map.empty() ? "" : " on map " + pattern.Map),
               mfInformation | mfOKButton);
    return;
  }
  SortFound(found);
  InsertWindow(std::make_unique<FoundWindow>(
      GetTileRect(), title, std::move(found),
      [this](const FoundRow& row) { ShowFound(row); }));
}

void CatalogApp::FindInCatalogFiles(const RowPattern& pattern,
                                    std::string_view typedDirectory,
                                    bool recursive,
                                    std::vector<FoundRow>& found) {
  // Failures are told once, after the search, however many files failed.
  class Failures : public FailureSink {
   public:
    void Report(const FileFailure& failure) override {
      if (Count++ == 0)
        First = failure;
    }
    void Inform(const std::string&) override {}
    int Count = 0;
    FileFailure First;
  };
  const std::string dir = TypedDirectory(services_.Files, typedDirectory);
  int64_t unreadable = 0;
  const std::vector<std::string> catalogs =
      CatalogFilesIn(services_.Files, dir, recursive, unreadable);
  // A catalog open in a window was searched as the window holds it.
  std::vector<std::string> closed;
  for (const std::string& path : catalogs) {
    if (FindCatalogWindow(*Desktop, path, services_.Files) == nullptr)
      closed.push_back(path);
  }
  Failures failures;
  FileProgress progress(host_, "Searching", dir, kProgressDelay);
  const FileContext context{services_.Files, failures, services_.SpareDir,
                            progress.Function()};
  ::FindInCatalogFiles(pattern, closed, context, found);
  if (failures.Count > 0 || unreadable > 0) {
    std::string text;
    if (failures.Count > 0) {
      FileFailure first = failures.First;
      first.FileName = DisplayName(first.FileName);
      text = FailureMessage(first);
      if (failures.Count > 1)
        text += "\r\r\x03" +
                Counted(failures.Count - 1, "more catalog", "more catalogs") +
                " could not be read";
    } else {
      text = "\x03" + DisplayName(dir);
    }
    if (unreadable > 0)
      text += "\r\x03" +
              Counted(static_cast<uint64_t>(unreadable), "directory",
                      "directories") +
              " could not be read";
    MessageBox(text, mfError | mfOKButton);
  }
}

void CatalogApp::ShowFound(const FoundRow& row) {
  CatalogWindow* window = nullptr;
  Desktop->ForEach([&](TView* view) {
    auto* w = dynamic_cast<CatalogWindow*>(view);
    if (window == nullptr && w != nullptr && row.Catalog.empty() &&
        w->FileName().empty() && w->Document().HoldsFileField(row.Row))
      window = w;
  });
  if (window == nullptr && !row.Catalog.empty())
    window = FindCatalogWindow(*Desktop, row.Catalog, services_.Files);
  if (window == nullptr) {
    if (row.Catalog.empty() || (window = NewCatalogWindow()) == nullptr)
      return;
    window->OpenFile(row.Catalog);
  }
  window->Select();
  window->FocusRow(row.Row);
}

void CatalogApp::ShowAbout() {
  // The literals are split after "\x03" on purpose: joined to "A catalog", the escape would
  // swallow the "A" as a hex digit and become another character.
  const std::string text = "\x03" + info_.ProgramName + " " +
                           std::string(kProgramVersion) +
                           "\r\x03"
                           "A catalog of files and their maps"
                           "\r\r\x03"
                           "Written by the Quirvane developers"
                           "\r\x03"
                           "Reports and ideas are welcome"
                           "\r\x03"
                           "through the project's issues";
  MessageBoxRect(TRect(20, 5, 60, 17), text, mfInformation | mfOKButton);
}

void CatalogApp::OpenNamedCatalogs(const std::vector<std::string>& catalogs,
                                   bool restored) {
  // The windows of a restored desktop stay where they were; those opened
  // for the names are cascaded in front of them, each a step further.
  int placed = 0;
  if (restored) {
    Desktop->ForEach([&](TView* view) {
      placed += dynamic_cast<CatalogWindow*>(view) != nullptr ? 1 : 0;
    });
  }
  for (const std::string& name : catalogs) {
    if (CatalogWindow* shown =
            FindCatalogWindow(*Desktop, name, services_.Files)) {
      shown->Select();
      continue;
    }
    CatalogWindow* window = nullptr;
    if (restored) {
      TRect r = GetTileRect();
      r.a.x = std::min(r.a.x + placed, r.b.x - kMinWinSize.x);
      r.a.y = std::min(r.a.y + placed, r.b.y - kMinWinSize.y);
      window = static_cast<CatalogWindow*>(
          InsertWindow(std::make_unique<CatalogWindow>(r, services_)));
      ++placed;
    } else {
      window = NewCatalogWindow();
    }
    if (window != nullptr)
      window->OpenFile(name);
  }
}

CatalogWindow* CatalogApp::NewCatalogWindow() {
  if (Desktop != nullptr && Desktop->SubViewCount() >= TDesktop::kMaxViews) {
    MessageBox(
        "\x03The desktop holds all the windows it can\r\x03"
        "Close one to open another",
        mfError | mfOKButton);
    return nullptr;
  }
  auto* window = static_cast<CatalogWindow*>(
      InsertWindow(std::make_unique<CatalogWindow>(GetTileRect(), services_)));
  if (window != nullptr)
    Cascade();
  return window;
}

bool CatalogApp::RestoreDesktop() {
  std::string bytes;
  if (!ReadRegularFile(services_.Files, info_.SettingsFileName(),
                       kMaxSettingsSize, bytes))
    return false;
  TMemoryStream s(std::move(bytes));
  std::unique_ptr<TDesktop> read =
      ReadSavedDesktop(s, info_.SettingsSignature(), services_);
  std::unique_ptr<TView> valid;
  if (read != nullptr && s.Ok())
    valid = ValidView(std::move(read));
  if (valid == nullptr)
    return false;
  // The saved desktop takes the fresh one's place in the Z-order, between
  // the menu bar line and the status line of the screen as it is now.
  const int at = IndexOf(Desktop);
  TView* inFront = at + 1 < SubViewCount() ? SubViewAt(at + 1) : nullptr;
  Delete(Desktop);
  auto* desktop = static_cast<TDesktop*>(valid.get());
  InsertBefore(std::move(valid), inFront);
  Desktop = desktop;
  TRect r = GetExtent();
  r.a.y += 1;
  r.b.y -= 1;
  Desktop->Locate(r);
  SetCurrent(Desktop, SelectMode::Normal);
  // What the windows' reads found to tell shows now, over them.
  Desktop->ForEach([](TView* view) {
    if (auto* window = dynamic_cast<CatalogWindow*>(view))
      window->TellHeldBoxes();
  });
  return true;
}

void CatalogApp::SaveDesktop() {
  TMemoryStream stream;
  bool saved = Desktop != nullptr &&
               WriteSavedDesktop(stream, info_.SettingsSignature(), *Desktop);
  std::string reason;
  if (saved) {
    const std::string& bytes = stream.Bytes();
    const ContentWriter content =
        [&bytes](const std::function<bool(std::string_view)>& emit) {
          return emit(bytes);
        };
    const SaveOutcome outcome = SaveFileSafely(
        services_.Files, info_.SettingsFileName(), content, info_.SettingsDir);
    saved = outcome.Result == SaveResult::Saved;
    reason = outcome.Reason;
  }
  // More windows than the stored form holds: the front-most were kept.
  if (const int left = Desktop != nullptr ? SubViewsLeftOut(*Desktop) : 0;
      saved && left > 0) {
    MessageBox("\x03" + std::to_string(left) +
                   " windows could not be kept in the settings",
               mfWarning | mfOKButton);
  }
  if (!saved) {
    MessageBox("\x03Unable to save current settings\r\x03" +
                   DisplayName(info_.SettingsFileName()) +
                   (reason.empty() ? "" : "\r\x03" + reason),
               mfError | mfOKButton);
  }
}

std::vector<std::string> CatalogApp::WriteRecoveryCopies() {
  std::vector<std::string> told;
  if (Desktop == nullptr)
    return told;
  Desktop->ForEach([&](TView* view) {
    auto* window = dynamic_cast<CatalogWindow*>(view);
    if (window == nullptr || !window->IsModified() ||
        window->Document().Count() == 0)
      return;
    const std::string of = window->FileName().empty()
                               ? std::string("a catalog without a name")
                               : window->FileName();
    const std::string copy = window->WriteRecoveryCopy(kRecoveryName);
    told.push_back(
        copy.empty() ? "the unsaved changes of " + of + " could not be kept"
                     : "the unsaved changes of " + of + " are kept in " + copy);
  });
  return told;
}

void CatalogApp::TellOnStderr(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    const std::string text = "quirvane: " + QuoteControlBytes(line) + "\n";
    static_cast<void>(write(STDERR_FILENO, text.data(), text.size()));
  }
}

void CatalogApp::LastWords(int) {
  CatalogApp* app = running_;
  if (app == nullptr || app->Desktop == nullptr)
    return;
  const auto say = [](const char* text) {
    std::size_t length = 0;
    while (text[length] != '\0')
      ++length;
    static_cast<void>(write(STDERR_FILENO, text, length));
  };
  for (int i = 0; i < app->Desktop->SubViewCount(); ++i) {
    const auto* window =
        dynamic_cast<const CatalogWindow*>(app->Desktop->SubViewAt(i));
    char copy[4096];
    if (window == nullptr ||
        !window->Document().WriteRecoveryCopy(app->recoveryPaths_.data(),
                                              kRecoveryName, copy, sizeof copy))
      continue;
    say("quirvane: the unsaved changes of ");
    say(window->FileName().empty() ? "a catalog without a name"
                                   : window->FileName().c_str());
    say(" are kept in ");
    say(copy);
    say("\n");
  }
}

void CatalogApp::Terminated(int) {
  const std::vector<std::string> told = WriteRecoveryCopies();
  // Said once the terminal is the shell's again, where it stays.
  GetTerminal().Suspend();
  TellOnStderr(told);
}

void CatalogApp::OutOfMemory() {
  try {
    MessageBox("\x03Not enough memory to finish that", mfError | mfOKButton);
    return;
  } catch (const std::bad_alloc&) {
  }
  std::vector<std::string> told;
  try {
    told = WriteRecoveryCopies();
  } catch (const std::bad_alloc&) {
  }
  GetTerminal().Suspend();
  TellOnStderr(told);
  static constexpr char kMessage[] = "quirvane: out of memory\n";
  static_cast<void>(write(STDERR_FILENO, kMessage, sizeof kMessage - 1));
  std::_Exit(1);
}
