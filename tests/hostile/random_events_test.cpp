// Random keys and mouse actions fed to the application in process, with
// three small catalogs and their map lists open: after every event each
// catalog window's file-name order and map order hold the same rows, both
// in order, and the screen is whole. In process the run is the same every
// time for a seed, and the check comes before each event, so a failure
// names the event that broke the orders.
//
// QVN_RANDOM_EVENTS sets the number of events (default 20000) and
// QVN_RANDOM_SEED the seed (default 1). The same exclusions hold as for the
// end-to-end random run: no menus, no Open, no Alt+X.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/catalog_app.h"
#include "app/program_info.h"
#include "catalog/catalog_collections.h"
#include "platform/file_system.h"
#include "support/memory_terminal.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"
#include "tui/objects/counted_str.h"
#include "tui/widgets/desktop.h"
#include "tui/widgets/widget_streams.h"
#include "views/catalog_window.h"
#include "views/list_window.h"

namespace {

constexpr int kCols = 80;
constexpr int kRows = 25;

uint64_t FromEnvironment(const char* name, uint64_t fallback) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0')
    return fallback;
  return std::strtoull(value, nullptr, 10);
}

class UnsyncedFiles : public FileSystem {
 public:
  int Fsync(int) override { return 0; }
};

const KeyCode kKeys[] = {
    kbUp,       kbDown,      kbLeft,     kbRight,    kbPgUp,    kbPgDn,
    kbHome,     kbEnd,       kbCtrlPgUp, kbCtrlPgDn, kbTab,     kbShiftTab,
    kbEnter,    kbBack,      kbIns,      kbDel,      kbSpace,   kbF1,
    kbF2,       kbF4,        kbF5,       kbF6,       kbAltF3,   kbCtrlF5,
    kbCtrlF,    kbCtrlA,     kbCtrlN,    kbCtrlM,    kbCtrlE,   kbCtrlY,
    kbCtrlLeft, kbCtrlRight, kbShiftIns, kbShiftDel, kbCtrlIns, kbAltY,
    kbAltN,     kbAltC,      kbAltA,     kbAltR,     kbEsc,     kbF7,
    kbAltBack,
};
const char kCharacters[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
    "          ._-*?~!#$%&()+,;=[]{}'\"\\/<>|^`@";

// Whether the two orders of a window hold the same rows, each in order;
// what is wrong otherwise.
std::string OrdersFault(const CatalogWindow& window) {
  const FileOrderCollection* rows = &window.Rows();
  const MapOrderCollection* map = &window.MapOrder();
  std::vector<const char*> byName, byMap;
  for (int32_t i = 0; i < rows->Count(); ++i) {
    byName.push_back(rows->At(i));
    if (i > 0 && rows->Compare(rows->At(i - 1), rows->At(i)) >= 0)
      return "file-name order broken at " + std::to_string(i);
  }
  for (int32_t i = 0; i < map->Count(); ++i) {
    byMap.push_back(map->At(i));
    if (i > 0 && map->Compare(map->At(i - 1), map->At(i)) >= 0)
      return "map order broken at " + std::to_string(i);
  }
  std::sort(byName.begin(), byName.end(), std::less<const char*>());
  std::sort(byMap.begin(), byMap.end(), std::less<const char*>());
  if (byName != byMap)
    return std::to_string(rows->Count()) + " rows by file name, " +
           std::to_string(map->Count()) + " by map, not the same";
  return "";
}

std::string RowsOf(const CatalogWindow& window) {
  std::string text;
  for (int32_t i = 0; i < window.Rows().Count(); ++i)
    text += "  file [" + std::string(StrOf(window.Rows().At(i))) + "]\n";
  const MapOrderCollection& map = window.MapOrder();
  for (int32_t i = 0; i < map.Count(); ++i)
    text += "  map  [" + std::string(StrOf(map.At(i))) + "]\n";
  return text;
}

class RandomEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterWidgetTypes();
    RegisterListWindows();
    RegisterCatalogWindow();
    info_.ProgramDir = dir_.Path() + "/";
    info_.ProgramName = "QUIRVANE";
    info_.SettingsDir = dir_.Path() + "/";
    WriteBytes(dir_ / "ALPHA.QVN",
               "ZETA     TXT A01\r\nALPHA    TXT B07\r\nMIKE     DOC A01\r\n"
               "OSCAR        C3\r\nKILO     BAS B07\r\n");
    WriteBytes(dir_ / "ALPHA.MAP",
               "A01 Top drawer\r\nB07 Attic\r\nC3  Shelf\r\nD99 Cellar\r\n");
    WriteBytes(dir_ / "BRAVO.QVN",
               "README   TXT X1\r\nSETUP    EXE X1\r\nGAME     COM Y22\r\n");
    WriteBytes(dir_ / "BRAVO.MAP", "X1  Box one\r\nY22 Box two\r\n");
    WriteBytes(dir_ / "CHARLIE.QVN", "A        B   C\r\n");
    WriteBytes(dir_ / "CHARLIE.MAP", "C   Only\r\n");
    for (const char* name : {"ALPHA", "BRAVO", "CHARLIE"})
      catalogs_.push_back(dir_ / (std::string(name) + ".QVN"));
  }

  TempDir dir_;
  ProgramInfo info_;
  UnsyncedFiles files_;
  std::vector<std::string> catalogs_;
};

TEST_F(RandomEvents, EveryWindowKeepsItsTwoOrdersTogether) {
  const uint64_t events = FromEnvironment("QVN_RANDOM_EVENTS", 20000);
  const uint64_t seed = FromEnvironment("QVN_RANDOM_SEED", 1);
  std::mt19937_64 random(seed);
  const auto pick = [&](size_t n) {
    return static_cast<int>(
        std::uniform_int_distribution<size_t>(0, n - 1)(random));
  };
  test::MemoryTerminal terminal({kCols, kRows});
  std::deque<std::string> recent;
  uint64_t sent = 0;
  int leaving = 0;
  int reopened = 0;
  std::string fault;
  const auto log = [&](std::string event) {
    if (recent.size() == 60)
      recent.pop_front();
    recent.push_back(std::move(event));
  };

  // Each catalog holds rows that are not in row form, which its opening
  // tells in a box: OK to each.
  int told = 0;
  terminal.WhenEmpty = [&] {
    ++told;
    terminal.Key(kbEnter);
  };
  CatalogApp app(terminal, info_, files_, catalogs_);
  EXPECT_EQ(told, 3);
  // Runs before every event: the check, then the next event.
  // Out, saying No to each "Save changes?" and closing any other box.
  const auto leave = [&] {
    const KeyCode keys[] = {kbEsc, kbAltX, KeyCode('n')};
    terminal.Key(keys[leaving++ % 3]);
    if (leaving > 300) {
      fault += "; the program would not end";
      terminal.WhenEmpty = nullptr;
    }
  };
  terminal.WhenEmpty = [&] {
    if (!fault.empty() || sent >= events) {
      leave();
      return;
    }
    for (int i = 0; i < TProgram::Desktop->SubViewCount(); ++i) {
      if (auto* w =
              dynamic_cast<CatalogWindow*>(TProgram::Desktop->SubViewAt(i))) {
        const std::string wrong = OrdersFault(*w);
        if (!wrong.empty()) {
          fault = w->FileName() + ": " + wrong + "\n" + RowsOf(*w);
          leave();
          return;
        }
      }
    }
    if (app.WindowCount == 0 && sent < events) {
      // Every window is closed: the three open again.
      ++reopened;
      for (const std::string& name : catalogs_) {
        if (CatalogWindow* w = app.NewCatalogWindow())
          w->OpenFile(name);
      }
    }
    ++sent;
    const int kind = pick(100);
    if (kind < 45) {
      const KeyCode key = kKeys[pick(std::size(kKeys))];
      log("key " + std::to_string(key));
      terminal.Key(key);
    } else if (kind < 75) {
      // Now and then a byte of the code page's upper half.
      const char c = pick(20) == 0 ? static_cast<char>(128 + pick(128))
                                   : kCharacters[pick(sizeof kCharacters - 1)];
      log(std::string("char ") + c);
      terminal.Key(static_cast<KeyCode>(static_cast<uint8_t>(c)));
    } else {
      const int x = pick(kCols);
      const int y = 1 + pick(kRows - 2);
      const uint8_t button = pick(8) == 0 ? mbRightButton : mbLeftButton;
      using Action = TerminalInput::MouseAction;
      const int action = pick(10);
      log("mouse " + std::to_string(action) + " at " + std::to_string(x) + "," +
          std::to_string(y));
      if (action < 6) {
        terminal.Mouse(Action::Press, x, y, button);
        terminal.Mouse(Action::Release, x, y, button);
      } else if (action < 7) {
        for (int click = 0; click < 2; ++click) {
          terminal.Mouse(Action::Press, x, y, button);
          terminal.Mouse(Action::Release, x, y, button);
        }
      } else if (action < 8) {
        terminal.Mouse(pick(2) == 0 ? Action::WheelUp : Action::WheelDown, x, y,
                       0);
      } else {
        terminal.Mouse(Action::Press, x, y, button);
        const int tx = std::clamp(x + pick(9) - 4, 0, kCols - 1);
        const int ty = std::clamp(y + pick(5) - 2, 1, kRows - 2);
        terminal.Mouse(Action::Move, tx, ty, button);
        terminal.Mouse(Action::Release, tx, ty, button);
      }
    }
  };
  app.Run();
  RecordProperty("reopened", reopened);
  std::string events_before;
  for (const std::string& e : recent)
    events_before += "  " + e + "\n";
  EXPECT_EQ(fault, "") << "seed " << seed << ", after event " << sent
                       << "; the last events:\n"
                       << events_before;
  EXPECT_EQ(terminal.Shown.Size(), (TPoint{kCols, kRows}));
}

}  // namespace
