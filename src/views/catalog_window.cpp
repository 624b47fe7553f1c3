#include "views/catalog_window.h"

#include <algorithm>
#include <typeindex>
#include <vector>

#include "catalog/catalog_file.h"
#include "catalog/map_list_file.h"
#include "catalog/row_search.h"
#include "platform/file_paths.h"
#include "platform/safe_save.h"
#include "tui/dialogs/file_dialog.h"
#include "tui/dialogs/message_box.h"
#include "tui/objects/counted_str.h"
#include "tui/screen/name_encoding.h"
#include "tui/widgets/program.h"
#include "tui/widgets/status_line.h"
#include "views/catalog_commands.h"
#include "views/progress_box.h"

namespace {

constexpr size_t kStoredFileNameSize = kMaxFileNameLen + 1;
constexpr uint8_t kOpenHistory = 101;
constexpr uint8_t kSaveHistory = 102;
constexpr uint8_t kExportHistory = 106;

}  // namespace

CatalogWindow::CatalogWindow(const TRect& bounds, CatalogServices& services)
    : CollectionListWindow(bounds, "", wnNoNumber, nullptr),
      Services(services),
      heldFailures_(*this),
      windowCount_(services.WindowCount) {
  Options |= ofTileable;
  ++windowCount_;
  ResetState();
}

CatalogWindow::~CatalogWindow() {
  UncountRead();
  --windowCount_;
}

void CatalogWindow::UncountRead() {
  if (readCounted_)
    --Services.ReadsGoingOn;
  readCounted_ = false;
}

void CatalogWindow::ResetState() {
  FindFileText = "";
  FindMapText = "";
  catalog_.SetModified(false);
  Order = kFileNameOrder;
  UpdateTitle();
  DrawView();
}

void CatalogWindow::UpdateTitle() {
  const std::string shown = DisplayName(FileName());
  SetTitle(IsModified() ? "<" + shown + ">" : shown);
}

void CatalogWindow::ClearCatalog() {
  catalog_.Clear();  // stops a read that goes on
  UncountRead();
  RowsReplaced(0);
  ResetState();
}

void CatalogWindow::SetMapList(std::unique_ptr<::MapList> list) {
  catalog_.SetMaps(std::move(list));
}

void CatalogWindow::SetModified(bool modified) {
  catalog_.SetModified(modified);
  UpdateTitle();
}

void CatalogWindow::NewCatalog() {
  if (Valid(cmClose))
    ClearCatalog();
}

bool CatalogWindow::AskFileName(std::string_view title,
                                uint8_t historyId,
                                std::string& name,
                                std::string_view wildcard) {
  char rec[kFileNameRecSize];
  PutCounted(rec, name);
  auto dialog = std::make_unique<TFileDialog>(
      wildcard, title, "~F~ile name", fdOKButton | fdNoLoadDir, historyId);
  if (Services.Host.Execute(std::move(dialog), rec) == cmCancel)
    return false;
  name = std::string(GetCounted(rec));
  return true;
}

void CatalogWindow::Tell(std::function<void()> box) {
  if (holdBoxes_)
    untold_.push_back(std::move(box));
  else
    box();
}

void CatalogWindow::TellHeldBoxes() {
  std::vector<std::function<void()>> boxes = std::move(untold_);
  untold_.clear();
  for (const std::function<void()>& box : boxes)
    box();
}

void CatalogWindow::HeldFailures::Report(const FileFailure& failure) {
  window_.Tell([this, failure] { window_.Services.Failures.Report(failure); });
}

void CatalogWindow::HeldFailures::Inform(const std::string& text) {
  window_.Tell([this, text] { window_.Services.Failures.Inform(text); });
}

bool CatalogWindow::Reading(const std::string& name,
                            const std::function<bool(const FileContext&)>& read) {
  FileContext context{Services.Files,
                      holdBoxes_ ? heldFailures_ : Services.Failures,
                      Services.SpareDir};
  FileProgress reading(Services.Host, "Reading", name, ProgressDelay);
  context.Progress = reading.Function();
  return read(context);
}

void CatalogWindow::ReadMaps() {
  // A stopped read of the map list leaves the catalog without
  // descriptions, and the window as read.
  Reading(MapListFileName(FileName()), [this](const FileContext& context) {
    catalog_.ReadMaps(context);
    return true;
  });
}

void CatalogWindow::ReadCatalog(const std::string& name) {
  CatalogReadNotes notes;
  Catalog::ReadStart start = Catalog::ReadStart::Failed;
  const bool read = Reading(name, [&](const FileContext& context) {
    start = catalog_.StartRead(name, context, notes);
    return start == Catalog::ReadStart::Read ||
           (start == Catalog::ReadStart::Loading &&
            catalog_.AwaitRead(true, context.Progress));
  });
  if (start == Catalog::ReadStart::Loading) {
    if (!read) {  // stopped before its first rows were known
      FinishRead();
      return;
    }
    catalog_.ShowFirstRows();
    ++Services.ReadsGoingOn;
    readCounted_ = true;
  }
  // The boxes below run while the window shows the rows just read.
  RowsReplaced(catalog_.Count());
  if (!read)
    return;
  ReadMaps();
  // The boxes below show over the window: it has its title and its rows by
  // then.
  SetTitle(DisplayName(name));
  DrawView();
  // A file that another tool wrote, or that is no catalog: what the rows
  // leave out is said now (or when a read that goes on is done), and asked
  // about before a save replaces it.
  if (!catalog_.Loading())
    TellReadNotes(name, notes);
  // A save of this file that was cut short while it rewrote the file in
  // place left the earlier content beside it: say where, before a save of
  // the window can replace the file again.
  // So did the program, made to end with the catalog modified.
  const std::string kept =
      FindRecoveryCopy(Services.Files, name, Services.RecoveryDirs());
  if (!kept.empty()) {
    Tell([this, text = "\x03Unsaved changes of\r\x03" + DisplayName(name) +
                       "\r\x03were kept in\r\x03" + DisplayName(kept)] {
      Services.Host.MessageBox(text, mfWarning | mfOKButton);
    });
  }
  const std::string copy = FindInterruptedSaveCopy(Services.Files, name);
  if (!copy.empty()) {
    Tell([this, text = "\x03"
                       "An earlier save of\r\x03" +
                       DisplayName(name) +
                       "\r\x03was interrupted; its old content is in\r\x03" +
                       DisplayName(copy)] {
      Services.Host.MessageBox(text, mfWarning | mfOKButton);
    });
  }
}

void CatalogWindow::FinishRead() {
  const std::string name = FileName();
  std::string focused;
  if (CurRow >= 0 && CurRow < catalog_.Count())
    focused = StrOf(catalog_.At(Order, CurRow));
  const int32_t line = CurRow - TopRow;
  const int32_t left = LeftCol;
  CatalogReadNotes notes;
  const FileContext context{
      Services.Files, holdBoxes_ ? heldFailures_ : Services.Failures,
      Services.SpareDir};
  const bool read = catalog_.FinishRead(context, notes);
  UncountRead();
  RowsReplaced(catalog_.Count());
  if (read && !focused.empty() && catalog_.Count() > 0) {
    FocusItem(catalog_.PlaceOf(Order, focused));
    TopRow = std::max(0, CurRow - line);
    SetLeftCol(left);
  }
  UpdateTitle();
  DrawView();
  if (read)
    TellReadNotes(name, notes);
}

void CatalogWindow::PollRead() {
  if (catalog_.Loading() && catalog_.ReadDone())
    FinishRead();
}

void CatalogWindow::AwaitRows() {
  if (!catalog_.Loading())
    return;
  {
    FileProgress reading(Services.Host, "Reading", FileName(), ProgressDelay);
    catalog_.AwaitRead(false, reading.Function());
  }
  FinishRead();
}

void CatalogWindow::TellReadNotes(const std::string& name,
                                  const CatalogReadNotes& notes) {
  if (!notes.Any())
    return;
  std::string text = "\x03" + DisplayName(name) + "\r";
  for (const std::string& line : DescribeReadNotes(notes))
    text += "\r\x03" + line;
  Tell([this, text] { Services.Failures.Inform(text); });
}

void CatalogWindow::Undo() {
  if (catalog_.CanUndo())
    ShowStep(catalog_.Undo());
}

void CatalogWindow::Redo() {
  if (catalog_.CanRedo())
    ShowStep(catalog_.Redo());
}

void CatalogWindow::ShowStep(const StepFocus& focus) {
  SetLastRow(catalog_.Count() - 1);
  if (catalog_.Count() > 0) {
    FocusItem(focus.Row != nullptr ? catalog_.IndexOf(Order, focus.Row)
                                   : catalog_.PlaceOf(Order, focus.Gone));
  }
  UpdateTitle();
  DrawView();
}

void CatalogWindow::Revert() {
  const std::string name = FileName();
  if (name.empty())
    return;
  if (IsModified() &&
      Services.Host.MessageBox(
          "\x03Revert to the file on disk?\r\r\x03" + DisplayName(name) +
              "\r\r\x03Undo brings the changes back.",
          mfConfirmation | mfYesButton | mfNoButton) != cmYes)
    return;
  CatalogReadNotes notes;
  if (!Reading(name, [&](const FileContext& context) {
        return catalog_.Revert(context, notes);
      }))
    return;
  ReadMaps();
  SetLastRow(catalog_.Count() - 1);
  FocusItem(CurRow);
  UpdateTitle();
  DrawView();
  TellReadNotes(name, notes);
}

bool CatalogWindow::OpenCatalog() {
  if (!Valid(cmClose))
    return true;
  std::string name = "*.QVN";
  if (!AskFileName("Open File", kOpenHistory, name))
    return true;
  CatalogWindow* shown = Owner != nullptr
                             ? FindCatalogWindow(*Owner, name, Services.Files)
                             : nullptr;
  if (shown != nullptr && shown != this) {
    shown->Select();
    return false;
  }
  OpenFile(name);
  return true;
}

void CatalogWindow::OpenFile(const std::string& name) {
  // A copy: name may be the window's own, which the clearing empties.
  const std::string path = name;
  ClearCatalog();
  ReadCatalog(path);
  ResetState();
}

void CatalogWindow::SaveCatalog() {
  // A catalog whose last row was deleted is saved as an empty file; one
  // that never had rows has nothing to save.
  if (catalog_.Count() <= 0 && !IsModified())
    return;
  if (FileName().empty()) {
    SaveCatalogAs();
    return;
  }
  if (SaveOver(FileName()))
    SetModified(false);
  DrawView();
}

bool CatalogWindow::MayLeaveOut(const std::string& name) {
  if (!catalog_.LeftOnRead().LeftOut())
    return true;
  CatalogReadNotes dropped = catalog_.LeftOnRead();
  dropped.NotRows = 0;
  std::string text = "\x03Saving over\r\x03" + DisplayName(name) +
                     "\r\x03leaves out what was not read as rows:\r";
  for (const std::string& line : DescribeReadNotes(dropped))
    text += "\r\x03" + line;
  text += "\r\r\x03Save it?";
  if (Services.Host.MessageBox(
          text, mfConfirmation | mfYesButton | mfNoButton) != cmYes)
    return false;
  catalog_.AllowLeavingOut();
  return true;
}

bool CatalogWindow::SaveOver(const std::string& name) {
  FileState expected = StateOf(Services.Files, name);
  if (name == FileName()) {
    // A file deleted since has nothing to lose: it is simply written again.
    std::string target;
    if ((expected.Exists && !expected.SameAs(catalog_.OnDisk()) &&
         !AskChanged(name, ResolveLinks(Services.Files, name, target)
                               ? target
                               : std::string())) ||
        !MayLeaveOut(name))
      return false;
  } else if (expected.Exists &&
             Services.Host.MessageBox(
                 "\x03The file already exists.\r\x03"
                 "Overwrite it?\r\r\x03" +
                     DisplayName(name),
                 mfConfirmation | mfYesButton | mfNoButton) != cmYes) {
    return false;
  }
  // Another window that shows the file replaced would go on showing what
  // is no longer there: it closes, asking first when it holds changes.
  CatalogWindow* other = nullptr;
  if (name != FileName() && Owner != nullptr)
    other = FindCatalogWindow(*Owner, name, Services.Files);
  if (other == this)
    other = nullptr;
  if (other != nullptr) {
    if (!other->Valid(cmClose))
      return false;
    expected = StateOf(Services.Files, name);
  }
  // The file is looked at again as it is replaced: a change since the
  // question, or a link put in its place, asks again.
  for (;;) {
    SaveOutcome outcome;
    if (WriteRows(name, expected, outcome)) {
      if (other != nullptr) {
        other->SetModified(false);
        other->Close();
      }
      return true;
    }
    if (outcome.Result != SaveResult::Changed ||
        !AskChanged(name, outcome.Target))
      return false;
    expected = StateOf(Services.Files, name);
  }
}

bool CatalogWindow::WriteRows(const std::string& name,
                              const FileState& expected,
                              SaveOutcome& outcome) {
  FileProgress writing(Services.Host, "Writing", name, ProgressDelay,
                       kCannotStopNow);
  FileContext context = Services.Context();
  context.Progress = writing.Function();
  return catalog_.Write(name, context, expected, outcome);
}

bool CatalogWindow::AskChanged(const std::string& name,
                               const std::string& target) {
  std::string text =
      "\x03"
      "The file has changed on disk since it was read.\r\x03"
      "Overwrite it?\r\r\x03" +
      DisplayName(name);
  // Where a link of that name now leads, on a line of its own.
  if (!target.empty() && target != name)
    text += "\r\x03" + DisplayName(target);
  return Services.Host.MessageBox(text, mfWarning | mfYesButton |
                                            mfNoButton) == cmYes;
}

void CatalogWindow::SaveCatalogAs() {
  if (catalog_.Count() <= 0 && !IsModified())
    return;
  std::string name = FileName();
  if (!AskFileName("Save File", kSaveHistory, name))
    return;
  // A failed write leaves the window as it was, modified and under its old
  // name, so that closing it still asks.
  if (!SaveOver(name))
    return;
  catalog_.Rename(name);
  SetModified(false);
  ResetState();
}

void CatalogWindow::ExportCatalog() {
  // The catalog's own name with .CSV in place of its extension.
  std::string name = "*.CSV";
  if (!FileName().empty()) {
    const std::string base = BaseName(FileName());
    name = JoinPath(DirName(FileName()), base.substr(0, base.find('.')) + ".CSV");
  }
  if (!AskFileName("Export", kExportHistory, name, "*.CSV"))
    return;
  if (StateOf(Services.Files, name).Exists &&
      Services.Host.MessageBox("\x03The file already exists.\r\x03"
                               "Overwrite it?\r\r\x03" +
                                   DisplayName(name),
                               mfConfirmation | mfYesButton | mfNoButton) !=
          cmYes)
    return;
  const ContentWriter content =
      [this](const std::function<bool(std::string_view)>& emit) {
        return WriteCatalogCsv(Rows(), MapList(), emit);
      };
  const SaveOutcome outcome =
      SaveFileSafely(Services.Files, name, content, Services.SpareDir);
  if (outcome.Result != SaveResult::Saved) {
    Services.Failures.Report(FileFailure{std::string(kWriteErrorText), name,
                                         outcome.Reason, outcome.KeptCopy});
  }
}

void CatalogWindow::ShowFileNameOrder() {
  if (Order == kFileNameOrder)
    return;
  Order = kFileNameOrder;
  FocusItem(0);
  DrawView();
}

void CatalogWindow::ShowMapOrder() {
  if (Order == kMapOrder)
    return;
  Order = kMapOrder;
  FocusItem(0);
  DrawView();
}

const char* CatalogWindow::CurrentRow() const {
  return catalog_.At(Order, CurRow);
}

void CatalogWindow::ReportDuplicate(std::string_view row) {
  Services.Host.MessageBox(FormatStr("\x03"
                                     "Cannot add \"%s\",\r\x03"
                                     "duplicate filename.",
                                     {row}),
                           mfInformation | mfOKButton);
}

void CatalogWindow::RowsChanged(const char* row) {
  SetLastRow(catalog_.Count() - 1);
  if (row != nullptr)
    FocusItem(catalog_.IndexOf(Order, row));
  UpdateTitle();
}

bool CatalogWindow::InsertRow(std::string_view row) {
  const char* added = catalog_.Insert(row);
  if (added == nullptr) {
    ReportDuplicate(row);
    return false;
  }
  RowsChanged(added);
  return true;
}

void CatalogWindow::FocusRow(std::string_view row) {
  AwaitRows();
  if (catalog_.Count() > 0)
    FocusItem(catalog_.PlaceOf(Order, row));
  DrawView();
}

bool CatalogWindow::DeleteCurrentRow() {
  if (CurRow < 0 || CurRow >= catalog_.Count())
    return false;
  catalog_.Remove(CurrentRow());
  RowsChanged(nullptr);
  return true;
}

std::string CatalogWindow::GetText(int32_t index) {
  if (index < 0 || index >= catalog_.Count())
    return {};
  std::string text(StrOf(catalog_.At(Order, index)));
  if (!text.empty()) {
    text += ' ';
    text += MapDescription(catalog_.Maps(), MapField(text));
    if (text.size() > 255)
      text.resize(255);
  }
  return text;
}

TCommandSet CatalogWindow::EnabledCommands() const {
  TCommandSet enabled;
  if (catalog_.CanUndo())
    enabled += TCommandSet{cmUndo};
  if (catalog_.CanRedo())
    enabled += TCommandSet{cmRedo};
  if (!FileName().empty())
    enabled += TCommandSet{cmRevertCatalog};
  if (catalog_.Count() == 0)
    return enabled;
  enabled += EntryCommands();
  const bool findText =
      Order == kMapOrder ? !FindMapText.empty() : !FindFileText.empty();
  if (!findText)
    enabled -= TCommandSet{cmFindAgain};
  if (catalog_.Maps().Count() > 0)
    enabled += MapListCommands();
  return enabled;
}

void CatalogWindow::HandleEvent(TEvent& event) {
  if (catalog_.Loading()) {
    if (NeedsAllRows(event)) {
      AwaitRows();
    } else if (catalog_.KnownHead() >= 0 && MovesFocus(event)) {
      // Answered at once when it stays among the rows known, else after
      // the read.
      const TEvent asked = event;
      const int32_t top = TopRow;
      const int32_t row = CurRow;
      HandleShown(event);
      if (ShowsKnownRows())
        return;
      TopRow = top;
      CurRow = row;
      AwaitRows();
      event = asked;
    }
  }
  HandleShown(event);
}

bool CatalogWindow::NeedsAllRows(const TEvent& event) const {
  switch (event.What) {
    case evCommand:
    case evBroadcast:
      switch (event.Message.Command) {
        case cmSaveCatalog:
          return true;
        case cmSaveCatalogAs:
        case cmExportCatalog:
        case cmAddEntry:
        case cmAddFiles:
        case cmChangeEntry:
        case cmDeleteEntry:
        case cmUndo:
        case cmRedo:
        case cmRevertCatalog:
        case cmFindEntry:
        case cmFindAgain:
        case cmMapOrder:
          return event.What == evCommand;
        default:
          return false;
      }
    case evMouseDown: {
      // A press on a row shown focuses a row known; one on the scroll
      // bars or the lower frame may lead anywhere.
      const TPoint at = MakeLocal(event.Mouse.Where);
      return at.y > 0 && (at.y >= Size.y - 1 || at.x <= 0 || at.x >= Size.x - 1);
    }
    default:
      return false;
  }
}

bool CatalogWindow::MovesFocus(const TEvent& event) {
  if (event.What == evMouseWheel)
    return true;
  if (event.What != evKeyDown)
    return false;
  switch (event.KeyDown.Code) {
    case kbUp:
    case kbDown:
    case kbPgUp:
    case kbPgDn:
    case kbHome:
    case kbEnd:
    case kbCtrlPgUp:
    case kbCtrlPgDn:
    case kbCtrlHome:
    case kbCtrlEnd:
      return true;
    default:
      return false;
  }
}

bool CatalogWindow::ShowsKnownRows() const {
  const int32_t head = catalog_.KnownHead();
  if (!catalog_.Loading() || head < 0)
    return true;
  // Where the next draw puts the top row, to keep the focus on screen.
  int32_t top = TopRow;
  if (CurRow < top)
    top = CurRow;
  else if (CurRow > top + BottomLine)
    top = CurRow - BottomLine;
  const int32_t bottom = std::min(top + BottomLine, LastRow);
  return bottom < head || top >= head;
}

void CatalogWindow::HandleShown(TEvent& event) {
  if (event.What == evKeyDown) {
    // Home and End go to the first and the last row, through the vertical
    // scroll bar.
    if (event.KeyDown.Code == kbHome)
      event.KeyDown.Code = kbCtrlPgUp;
    else if (event.KeyDown.Code == kbEnd)
      event.KeyDown.Code = kbCtrlPgDn;
  }
  CollectionListWindow::HandleEvent(event);
  if (event.What == evCommand) {
    switch (event.Message.Command) {
      case cmNewCatalog:
        NewCatalog();
        break;
      case cmOpenCatalog:
        OpenCatalog();
        break;
      case cmSaveCatalog:
        SaveCatalog();
        break;
      case cmSaveCatalogAs:
        SaveCatalogAs();
        break;
      case cmExportCatalog:
        ExportCatalog();
        break;
      case cmAddEntry:
        AddEntry();
        break;
      case cmAddFiles:
        AddFiles();
        break;
      case cmChangeEntry:
        ChangeEntry();
        break;
      case cmDeleteEntry:
        DeleteEntry();
        break;
      case cmUndo:
        Undo();
        break;
      case cmRedo:
        Redo();
        break;
      case cmRevertCatalog:
        Revert();
        break;
      case cmFindEntry:
        FindEntry();
        break;
      case cmFindAgain:
        FindAgain();
        break;
      case cmFileNameOrder:
        ShowFileNameOrder();
        break;
      case cmMapOrder:
        ShowMapOrder();
        break;
      case cmMapList:
        ShowMapList();
        break;
      default:
        return;
    }
    ClearEvent(event);
  } else if (event.What == evBroadcast) {
    // Left pending, so that every catalog window on the desktop gets them.
    if (event.Message.Command == cmSaveCatalog)
      SaveCatalog();
    else if (event.Message.Command == cmCloseCatalog)
      Close();
  }
}

bool CatalogWindow::Valid(Command command) {
  bool ok = true;
  if ((command == cmClose || command == cmQuit) && IsModified()) {
    switch (Services.Host.MessageBox(
        FormatStr("\x03Save changes?\r\r\x03%s", {DisplayName(FileName())}),
        mfWarning | mfYesNoCancel)) {
      case cmYes:
        SaveCatalog();
        ok = !IsModified();
        break;
      case cmNo:
        break;
      default:
        ok = false;
        break;
    }
  }
  return ok && CollectionListWindow::Valid(command);
}

std::string CatalogWindow::WriteRecoveryCopy(
    const std::string& fallbackName) const {
  return catalog_.WriteRecoveryCopy(Services.RecoveryDirs(), fallbackName);
}

CatalogWindow* FindCatalogWindow(TGroup& owner,
                                 const std::string& name,
                                 FileSystem& files) {
  struct stat wanted {};
  const bool exists = files.Stat(name, wanted) == 0;
  CatalogWindow* found = nullptr;
  owner.ForEach([&](TView* view) {
    auto* window = dynamic_cast<CatalogWindow*>(view);
    if (found != nullptr || window == nullptr || window->FileName().empty())
      return;
    struct stat shown {};
    if (window->FileName() == name ||
        (exists && files.Stat(window->FileName(), shown) == 0 &&
         shown.st_dev == wanted.st_dev && shown.st_ino == wanted.st_ino)) {
      found = window;
    }
  });
  return found;
}

bool CatalogWindow::StoredWithoutRows() const {
  return true;
}

void StoreCatalogWindow(TStream& s, const CatalogWindow& window) {
  StoreCollectionListWindow(s, window);
  s.WriteFixedStr(window.FileName(), kStoredFileNameSize);
}

void LoadCatalogWindowInto(TStream& s, CatalogWindow& window) {
  LoadCollectionListWindowInto(s, window);
  std::string fileName = s.ReadFixedStr(kStoredFileNameSize);
  if (!s.Ok())
    return;
  // The rows are the catalog's: a list in the stream is no part of them.
  window.List = nullptr;
  window.RowsReplaced(0);
  // The window is on no desktop yet: what its read has to tell waits for
  // TellHeldBoxes.
  window.holdBoxes_ = true;
  if (!fileName.empty())
    window.ReadCatalog(fileName);
  window.holdBoxes_ = false;
  window.ResetState();
}

namespace {

std::unique_ptr<TStreamable> LoadCatalogWindow(TStream& s) {
  auto* services = dynamic_cast<CatalogServices*>(s.Context());
  if (services == nullptr) {
    s.Error(stGetError, kCatalogWindowStreamType);
    return nullptr;
  }
  auto window = std::make_unique<CatalogWindow>(TRect(), *services);
  LoadCatalogWindowInto(s, *window);
  return window;
}

void PutCatalogWindow(TStream& s, const TStreamable& object) {
  StoreCatalogWindow(s, static_cast<const CatalogWindow&>(object));
}

}  // namespace

void RegisterCatalogWindow() {
  RegisterType(TStreamRec{kCatalogWindowStreamType,
                          std::type_index(typeid(CatalogWindow)),
                          LoadCatalogWindow, PutCatalogWindow});
}
