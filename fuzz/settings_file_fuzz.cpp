// Reads arbitrary bytes as the settings file, as the program does at
// start-up: the signature, then the desktop, whose catalog windows each
// read the catalog and map list files they name. Those files live in
// memory: one catalog, the one the seeds name, with its map list; one of
// its rows is cut short, as in a file edited by hand. Then
// checks what the program relies on: a refused file leaves no catalog
// window behind; a desktop that was taken holds only windows that start
// afresh on the catalog as it is on disk, each counted once, closes every
// file it opened, can be shown, and stores into a settings file that is
// taken again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/program_info.h"
#include "app/saved_desktop.h"
#include "memory_files.h"
#include "screen_root.h"
#include "tui/objects/stream.h"
#include "tui/widgets/desktop.h"
#include "tui/widgets/widget_streams.h"
#include "views/catalog_window.h"
#include "views/list_window.h"

namespace {

constexpr const char* kCatalog = "/catalogs/TOOLS.QVN";
constexpr const char* kCatalogRows =
    "NAILS    DOC B02\r\nHAMMER   TXT A01\r\nSAW          Z99\r\nREADME\r\n";
constexpr const char* kMapList = "A01 Top drawer\r\nB02 Shelf\r\n";
constexpr int32_t kCatalogRowCount = 4;

std::string Signature() {
  ProgramInfo info;
  info.ProgramName = "QUIRVANE";
  return info.SettingsSignature();
}

// Checks every catalog window in the tree under view (the stream may hold
// one inside another window) and counts them.
int CheckCatalogWindows(const TView& view) {
  int count = 0;
  if (const auto* window = dynamic_cast<const CatalogWindow*>(&view)) {
    ++count;
    Require(window->FileName().size() <= kMaxFileNameLen, "a name too long");
    Require(!window->IsModified() && window->Order == kFileNameOrder &&
                window->FindFileText.empty() && window->FindMapText.empty(),
            "a restored window does not start afresh");
    const FileOrderCollection* rows = &window->Rows();
    Require(window->List == nullptr, "a restored window kept a stored list");
    Require(window->Document().OrdersAgree(), "the two orders differ");
    Require(window->LastRow == rows->Count() - 1 && window->CurRow == 0 &&
                window->TopRow == 0 && window->LeftCol == 0,
            "a restored window is not at its first row");
    Require(window->FileName() != kCatalog || rows->Count() == kCatalogRowCount,
            "the catalog was not read again");
  }
  if (const auto* group = dynamic_cast<const TGroup*>(&view)) {
    for (int i = 0; i < group->SubViewCount(); ++i)
      count += CheckCatalogWindows(*group->SubViewAt(i));
  }
  return count;
}

void Run(const std::string& bytes, MemoryFiles& files, int16_t& windowCount) {
  RecordingFailures failures;
  TProgramHost host(nullptr);
  CatalogServices services(files, failures, host, windowCount);
  services.SpareDir = "/catalogs";
  const std::string signature = Signature();

  TMemoryStream in(bytes);
  std::unique_ptr<TDesktop> desktop = ReadSavedDesktop(in, signature, services);
  Require(in.Context() == nullptr, "the stream kept the program's context");
  Require(files.OpenCount() == 0, "a file was left open");
  if (desktop == nullptr) {
    Require(windowCount == 0, "a refused desktop left catalog windows");
    return;
  }
  Require(in.Ok(), "a desktop and an error");
  Require(CheckCatalogWindows(*desktop) == windowCount,
          "catalog windows miscounted");

  // Destroyed before the services they count in.
  ScreenRoot root;
  TDesktop* shown = root.Insert(std::move(desktop));
  root.Redraw();

  TMemoryStream out;
  Require(WriteSavedDesktop(out, signature, *shown),
          "a restored desktop cannot be saved");
  TMemoryStream again(out.Bytes());
  const std::unique_ptr<TDesktop> reread =
      ReadSavedDesktop(again, signature, services);
  Require(reread != nullptr, "a saved desktop is not taken again");
  Require(again.Remaining() == 0, "reading left saved bytes unread");
  Require(CheckCatalogWindows(*reread) * 2 == windowCount,
          "the saved desktop has other windows");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterWidgetTypes();
  RegisterListWindows();
  RegisterCatalogWindow();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  MemoryFiles files("");
  files.AddDirectory("/");
  files.AddDirectory("/catalogs");
  files.AddFile(kCatalog, kCatalogRows);
  files.AddFile("/catalogs/TOOLS.MAP", kMapList);
  int16_t windowCount = 0;
  Run(std::string(reinterpret_cast<const char*>(data), size), files,
      windowCount);
  Require(windowCount == 0, "a catalog window outlived its desktop");
  Require(files.OpenCount() == 0, "a file was left open");
  return 0;
}
