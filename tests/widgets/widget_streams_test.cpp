// Desktops stored and loaded: what comes back, what a damaged stream gives,
// and the desktop seeds of the fuzz target.
#include "tui/widgets/widget_streams.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "support/screen_text.h"
#include "support/temp_dir.h"
#include "support/test_root.h"
#include "tui/widgets/background.h"
#include "tui/widgets/desktop.h"
#include "tui/widgets/frame.h"
#include "tui/widgets/scroll_bar.h"
#include "tui/widgets/window.h"

// Every byte the test binary takes from the heap is counted, so a test can
// tell how much work a draw did by the memory it took for it.
namespace {
// A running total of bytes asked for. Freeing does not lower it, so a test takes the difference
// between two readings. It is atomic because operator new may be called from several threads.
std::atomic<size_t> g_heapBytes{0};
}  // namespace

// GCC takes malloc and free inside a replaced operator new and delete for
// a mismatch; replacing them this way is what the standard provides for.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

// Adds the size asked for and not what malloc really sets aside.
void* operator new(size_t size) {
  g_heapBytes += size;
  if (void* p = std::malloc(size != 0 ? size : 1))
    return p;
  // operator new must not return null, so a failed malloc becomes the standard exception.
  throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc, so it has to go back through free.
void operator delete(void* p) noexcept {
  std::free(p);
}
// The sized form needs a replacement too, since the compiler may call either one. The size is of
// no use to free.
void operator delete(void* p, size_t) noexcept {
  std::free(p);
}

namespace {

// The program's root is not active itself (only the selected window is),
// unlike the test root; the stored desktops are put where the program
// puts them.
struct ProgramRoot : test::TestRoot {
  ProgramRoot() : TestRoot({80, 25}) { State &= ~sfActive; }
};

// --- desktops to store ---

TDesktop* EmptyDesktop(TGroup& root) {
  // Leaves the top and the bottom row of the 80 by 25 screen free; the desktop has 23 rows.
  return root.Insert(std::make_unique<TDesktop>(TRect(0, 1, 80, 24)));
}

TDesktop* OneWindow(TGroup& root) {
  TDesktop* desktop = EmptyDesktop(root);
  desktop->Insert(std::make_unique<TWindow>(TRect(5, 3, 45, 15), "One", 1));
  return desktop;
}

TDesktop* ScrollBars(TGroup& root) {
  TDesktop* desktop = EmptyDesktop(root);
  auto window = std::make_unique<TWindow>(TRect(0, 0, 60, 20), "Rows", 3);
  // The two bars get different values, ranges and steps, so fields swapped between them in storing
  // or loading would show.
  window->StandardScrollBar(sbVertical | sbHandleKeyboard)
      ->SetParams(40, 0, 120, 17, 1);
  window->StandardScrollBar(sbHorizontal)->SetParams(3, 0, 20, 5, 2);
  desktop->Insert(std::move(window));
  return desktop;
}

// Groups inside groups inside a window, each with a current view.
TDesktop* NestedGroups(TGroup& root) {
  TDesktop* desktop = EmptyDesktop(root);
  TWindow* window = desktop->Insert(
      std::make_unique<TWindow>(TRect(2, 2, 70, 20), "Nested", 0));
  TGroup* outer = window->Insert(std::make_unique<TGroup>(TRect(1, 1, 40, 12)));
  TGroup* inner = outer->Insert(std::make_unique<TGroup>(TRect(2, 2, 30, 8)));
  for (int i = 0; i < 3; ++i) {
    auto view = std::make_unique<TView>(TRect(1, i + 1, 20, i + 2));
    view->Options |= ofSelectable;
    // A different context for each view lets a text description tell the three apart.
    view->HelpCtx = static_cast<uint16_t>(100 + i);
    inner->Insert(std::move(view));
  }
  // The middle view is made current, so an index that slipped to the first or the last would be
  // noticed.
  inner->SetCurrent(inner->SubViewAt(1), SelectMode::Normal);
  auto cursorView = std::make_unique<TView>(TRect(0, 0, 5, 1));
  cursorView->Options |= ofSelectable;
  cursorView->Cursor = {3, 0};
  cursorView->State |= sfCursorVis | sfCursorIns;
  window->Insert(std::move(cursorView));
  // Done after the last insertion, so the window's current view is the outer group and a chain of
  // current views leads down into the nested ones.
  window->SetCurrent(outer, SelectMode::Normal);
  return desktop;
}

TDesktop* NoBackground(TGroup& root) {
  TDesktop* desktop = EmptyDesktop(root);
  // Delete destroys the view, so the pointer is used here for the last time and cleared right
  // after. The desktop is then stored with no background to refer to.
  desktop->Delete(desktop->Background);
  desktop->Background = nullptr;
  desktop->TileColumnsFirst = true;
  desktop->Insert(std::make_unique<TWindow>(TRect(0, 0, 80, 23), "Full", 9));
  return desktop;
}

// Several windows of every kind: scroll bars, palettes, flags, a zoom
// rectangle, a centred window moved away from the centre, a hidden one,
// and a Z-order other than the insertion order.
TDesktop* Sample(TGroup& root) {
  TDesktop* desktop = EmptyDesktop(root);
  desktop->Background->Pattern = 178;
  desktop->TileColumnsFirst = true;

  auto catalog = std::make_unique<TWindow>(TRect(2, 1, 42, 15), "Catalog", 1);
  catalog->StandardScrollBar(sbVertical | sbHandleKeyboard)
      ->SetParams(40, 0, 120, 12, 1);
  catalog->StandardScrollBar(sbHorizontal)->SetParams(3, 0, 20, 5, 1);
  catalog->ZoomRect = TRect(1, 1, 30, 10);
  catalog->Options |= ofTileable;
  // Insert takes the ownership but returns the plain pointer, which is needed to select this
  // window at the end.
  TWindow* first = desktop->Insert(std::move(catalog));

  auto maps = std::make_unique<TWindow>(TRect(30, 4, 75, 20), "Maps", 2);
  maps->Palette = wpCyanWindow;
  maps->Flags = wfMove | wfClose;
  maps->DragMode = dmLimitAll;
  desktop->Insert(std::move(maps));

  auto notes = std::make_unique<TWindow>(TRect(0, 0, 40, 10), "Notes", 0);
  notes->Palette = wpGrayWindow;
  notes->Options |= ofCentered;
  notes->HelpCtx = 77;
  // Moved after the insertion, so the window is no longer where centring would put it. Loading has
  // to keep 5,12 and not centre it again.
  desktop->Insert(std::move(notes))->MoveTo(5, 12);

  desktop->Insert(std::make_unique<TWindow>(TRect(1, 1, 20, 8), "Hidden", 4))
      ->Hide();

  // Selecting raises the window inserted first to the front, which makes the Z-order differ from
  // the insertion order.
  first->Select();
  return desktop;
}

using Builder = TDesktop* (*)(TGroup&);

std::string Stored(const TStreamable* object) {
  TMemoryStream out;
  out.Put(object);
  // A failure is reported here but the bytes are returned all the same, so the calling test goes
  // on and may report more.
  EXPECT_TRUE(out.Ok()) << out.Status();
  return out.Bytes();
}

// The root and its desktop are gone on return; just the bytes are left, so nothing loaded from
// them can lean on the old views.
std::string StoredDesktop(Builder build) {
  ProgramRoot root;
  return Stored(build(root));
}

// Every stored field of a view tree, and the running state, as text.
void Describe(const TView& v, std::ostringstream& out, int depth) {
  const std::string indent(static_cast<size_t>(depth) * 2, ' ');
  // The braces turn byte fields into int, as a stream would print them as characters otherwise.
  out << indent << typeid(v).name() << " at " << v.Origin.x << ',' << v.Origin.y
      << " size " << v.Size.x << ',' << v.Size.y << " cursor " << v.Cursor.x
      << ',' << v.Cursor.y << " grow " << int{v.GrowMode} << " drag "
      << int{v.DragMode} << " help " << v.HelpCtx << " state " << v.State
      << " options " << v.Options << " events " << v.EventMask;
  if (const auto* bar = dynamic_cast<const TScrollBar*>(&v)) {
    out << " value " << bar->Value << " in " << bar->MinVal << ".."
        << bar->MaxVal << " steps " << bar->PgStep << ',' << bar->ArStep;
  }
  if (const auto* background = dynamic_cast<const TBackground*>(&v))
    out << " pattern " << int{background->Pattern};
  const auto* group = dynamic_cast<const TGroup*>(&v);
  if (group == nullptr) {
    out << '\n';
    return;
  }
  // Pointers are written as positions among the sub-views. Addresses would differ between two
  // equal trees.
  out << " current " << group->IndexOf(group->Current);
  if (const auto* window = dynamic_cast<const TWindow*>(&v)) {
    const TRect& z = window->ZoomRect;
    out << " flags " << int{window->Flags} << " zoom " << z.a.x << ',' << z.a.y
        << ',' << z.b.x << ',' << z.b.y << " number " << window->Number
        << " palette " << int{window->Palette} << " title '" << window->Title
        << "' frame " << group->IndexOf(window->Frame);
  }
  if (const auto* desktop = dynamic_cast<const TDesktop*>(&v)) {
    out << " background " << group->IndexOf(desktop->Background)
        << " columns first " << desktop->TileColumnsFirst;
  }
  out << '\n';
  // Goes down into the sub-views in their stored order, so a changed Z-order changes the text as
  // well.
  for (int i = 0; i < group->SubViewCount(); ++i)
    Describe(*group->SubViewAt(i), out, depth + 1);
}

std::string Describe(const TView& v) {
  std::ostringstream out;
  Describe(v, out, 0);
  return out.str();
}

// One byte a cell, row by row. It covers the colours, which the text of a screen leaves out.
std::string Attributes(const TScreenBuffer& screen) {
  std::string attrs;
  for (int y = 0; y < screen.Height(); ++y) {
    for (int x = 0; x < screen.Width(); ++x)
      attrs += static_cast<char>(screen.At(x, y).Attr);
  }
  return attrs;
}

struct WidgetStreams : ::testing::Test {
  // Objects are stored and loaded through registered types, so this has to come before a test's
  // first Put or Get.
  void SetUp() override { RegisterWidgetTypes(); }
};

// --- round trips ---

class DesktopRoundTrip : public WidgetStreams,
                         public ::testing::WithParamInterface<Builder> {};

TEST_P(DesktopRoundTrip, StoringTheLoadedDesktopGivesTheSameBytes) {
  const std::string bytes = StoredDesktop(GetParam());
  TMemoryStream in(bytes);
  const std::unique_ptr<TDesktop> loaded = in.GetAs<TDesktop>();
  ASSERT_NE(loaded, nullptr) << in.Status();
  EXPECT_TRUE(in.Ok());
  // Nothing is left over: loading read as many bytes as storing wrote.
  EXPECT_EQ(in.Remaining(), 0u);
  // Storing again compares the fields in their stored form, so it needs no list of them here.
  EXPECT_EQ(Stored(loaded.get()), bytes);
}

TEST_P(DesktopRoundTrip, TheLoadedDesktopShowsAsTheStoredOne) {
  // Both roots stay alive to the end, because the stored desktop belongs to this one and is
  // compared with the loaded one below.
  ProgramRoot original;
  const TDesktop* stored = GetParam()(original);
  TMemoryStream in(Stored(stored));
  ProgramRoot again;
  std::unique_ptr<TDesktop> loaded = in.GetAs<TDesktop>();
  ASSERT_NE(loaded, nullptr);
  TDesktop* shown = again.Insert(std::move(loaded));
  // Drawn afresh: a plain group leaves the cells around its sub-views as
  // they were, and the original's screen has a history of draws.
  for (test::TestRoot* root : {&original, &again}) {
    root->Screen.Resize(80, 25);
    root->Redraw();
  }
  EXPECT_EQ(Describe(*shown), Describe(*stored));
  EXPECT_EQ(test::ScreenText(again.Screen), test::ScreenText(original.Screen));
  EXPECT_EQ(Attributes(again.Screen), Attributes(original.Screen));
}

TEST_P(DesktopRoundTrip, LocatingTheLoadedDesktopFitsItsWindowsAsAResize) {
  ProgramRoot original;
  const TDesktop* stored = GetParam()(original);
  // Taken as text before the loaded desktop is resized, to compare with after the screen has grown
  // back.
  const std::string described = Describe(*stored);
  TMemoryStream in(Stored(stored));
  ProgramRoot again;
  TDesktop* shown = again.Insert(in.GetAs<TDesktop>());
  ASSERT_NE(shown, nullptr);
  // As the program puts a restored desktop between the menu bar and the
  // status line of a smaller screen, and the screen grows back.
  shown->Locate(TRect(0, 1, 40, 11));
  // The bounds are relative to the desktop, which is now 40 by 10. The index goes into the message
  // to tell which sub-view stuck out.
  for (int i = 0; i < shown->SubViewCount(); ++i) {
    const TRect r = shown->SubViewAt(i)->GetBounds();
    EXPECT_TRUE(r.a.x >= 0 && r.a.y >= 0 && r.b.x <= 40 && r.b.y <= 10)
        << i << ": " << r.a.x << ',' << r.a.y << ' ' << r.b.x << ',' << r.b.y;
  }
  shown->Locate(TRect(0, 1, 80, 24));
  // Fitting to the smaller size must not lose the old bounds: windows come back exactly where they
  // were, not just somewhere inside.
  EXPECT_EQ(Describe(*shown), described);
}

INSTANTIATE_TEST_SUITE_P(Desktops,
                         DesktopRoundTrip,
                         ::testing::Values(EmptyDesktop,
                                           OneWindow,
                                           ScrollBars,
                                           NestedGroups,
                                           NoBackground,
                                           Sample));

TEST_F(WidgetStreams, TheSampleComesBackWithItsWindowsInPlace) {
  TempDir dir;
  {
    ProgramRoot root;
    TMemoryStream out;
    out.Put(Sample(root));
    ASSERT_TRUE(out.Ok());
    WriteBytes(dir / "desk.dsk", out.Bytes());
  }
  TBufStream in(dir / "desk.dsk", stOpenRead, 64);
  const std::unique_ptr<TDesktop> desktop = in.GetAs<TDesktop>();
  ASSERT_NE(desktop, nullptr) << in.Status();

  std::vector<std::string> order;
  for (int i = 1; i < desktop->SubViewCount(); ++i)
    order.push_back(static_cast<TWindow*>(desktop->SubViewAt(i))->Title);
  EXPECT_EQ(order,
            (std::vector<std::string>{"Maps", "Notes", "Hidden", "Catalog"}));
  EXPECT_EQ(desktop->Background, desktop->SubViewAt(0));
  EXPECT_EQ(desktop->Background->Pattern, 178);
  EXPECT_TRUE(desktop->TileColumnsFirst);

  auto* catalog = static_cast<TWindow*>(desktop->Current);
  ASSERT_EQ(catalog, desktop->Front());
  EXPECT_TRUE(catalog->GetState(sfSelected | sfActive));
  EXPECT_EQ(catalog->ZoomRect, TRect(1, 1, 30, 10));
  ASSERT_EQ(catalog->SubViewCount(), 3);
  EXPECT_EQ(catalog->Frame, catalog->SubViewAt(0));
  const auto* bar = dynamic_cast<TScrollBar*>(catalog->SubViewAt(1));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->Value, 40);
  EXPECT_EQ(bar->MaxVal, 120);
  EXPECT_EQ(bar->PgStep, 12);
  EXPECT_TRUE(bar->Options & ofPostProcess);

  const auto* maps = static_cast<TWindow*>(desktop->SubViewAt(1));
  EXPECT_FALSE(maps->GetState(sfSelected) || maps->GetState(sfActive));
  EXPECT_EQ(maps->Flags, wfMove | wfClose);
  EXPECT_EQ(maps->Palette, wpCyanWindow);
  const auto* notes = static_cast<TWindow*>(desktop->SubViewAt(2));
  EXPECT_EQ(notes->GetBounds(), TRect(5, 12, 45, 22))
      << "a centred window keeps the place it was moved to";
  EXPECT_FALSE(desktop->SubViewAt(3)->GetState(sfVisible));
}

// A program's own window: TWindow's data, then its own. Its constructor
// adds a scroll bar of its own, which loading must not double.
class ListLikeWindow : public TWindow {
 public:
  ListLikeWindow(const TRect& bounds, std::string_view title)
      : TWindow(bounds, title, 0) {
    // Runs while loading as well, since the loader below makes its window with this constructor.
    Bar = StandardScrollBar(sbVertical);
  }
  TScrollBar* Bar;
  int16_t Top = 0;
};

constexpr uint16_t kListLikeType = 9001;

// Ties the type number and the class to a loader and a storer. The two must handle the same fields
// in the same order, as the stream has no field names.
void RegisterListLike() {
  RegisterType({kListLikeType, typeid(ListLikeWindow),
                [](TStream& s) -> std::unique_ptr<TStreamable> {
                  auto w = std::make_unique<ListLikeWindow>(TRect(), "");
                  // Puts the stored sub-views in place of those the constructor made. The bar it
                  // pointed to is no longer the right one, so Bar is read again next.
                  LoadWindowInto(s, *w);
                  // Reads a reference to a sub-view of the window, which is possible only once the
                  // sub-views are there.
                  w->Bar = GetSubViewRefAs<TScrollBar>(s, *w);
                  w->Top = s.ReadInt16();
                  return w;
                },
                [](TStream& s, const TStreamable& object) {
                  const auto& w = static_cast<const ListLikeWindow&>(object);
                  StoreWindow(s, w);
                  PutSubViewRef(s, w, w.Bar);
                  s.WriteInt16(w.Top);
                }});
}

TEST_F(WidgetStreams, AProgramsWindowStoresTheWindowThenItsOwnFields) {
  RegisterListLike();
  ListLikeWindow window(TRect(0, 0, 30, 12), "List");
  window.Bar->SetParams(7, 0, 50, 10, 1);
  window.Top = 7;
  TMemoryStream in(Stored(&window));
  const std::unique_ptr<ListLikeWindow> back = in.GetAs<ListLikeWindow>();
  ASSERT_NE(back, nullptr) << in.Status();
  EXPECT_EQ(Describe(*back), Describe(window));
  // Three would mean that the constructor's bar was kept beside the stored one.
  EXPECT_EQ(back->SubViewCount(), 2) << "the frame and the one bar";
  EXPECT_EQ(back->Bar, back->SubViewAt(1));
  EXPECT_EQ(back->Bar->Value, 7);
  EXPECT_EQ(back->Top, 7);
}

// --- damaged and hostile streams ---

TEST_F(WidgetStreams, EveryCutOfARealDesktopIsAnErrorAndNoDesktop) {
  const std::string bytes = StoredDesktop(Sample);
  // Tries each length from nothing to one byte short, so the cut falls inside and between fields,
  // counts and nested views.
  for (size_t n = 0; n < bytes.size(); ++n) {
    TMemoryStream in(bytes.substr(0, n));
    EXPECT_EQ(in.GetAs<TDesktop>(), nullptr) << n;
    EXPECT_EQ(in.Status(), stReadError) << n;
  }
}

// A view's data with any size, also one StoreView would not write.
void RawView(TStream& s,
             int sizeX,
             int sizeY,
             uint16_t state = sfVisible,
             uint16_t options = 0) {
  // Origin, size and cursor, two bytes a number. Nothing is checked here, so a negative size goes
  // out as it is.
  for (int v : {0, 0, sizeX, sizeY, 0, 0})
    s.WriteInt16(static_cast<int16_t>(v));
  s.Write8(0);
  s.Write8(0);
  s.Write16(0);
  s.Write16(state);
  s.Write16(options);
  s.Write16(0xFFFF);
}

void Background(TStream& s) {
  // The type number comes first, since the reader needs it to choose the loader; the view data and
  // then the class's own fields follow.
  s.Write16(kBackgroundStreamType);
  RawView(s, 80, 23);
  s.Write8(176);
}

void Frame(TStream& s) {
  s.Write16(kFrameStreamType);
  RawView(s, 30, 10);
}

// A desktop of a background and the given sub-views after it.
void Desktop(TStream& s,
             const std::function<void(TStream&)>& more,
             int moreCount,
             int current,
             int background,
             int columnsFirst = 0) {
  // The references count from 1 in the order of the sub-views, and 0 stands for none. The
  // background is 1 and the first view after it is 2.
  s.Write16(kDesktopStreamType);
  RawView(s, 80, 23);
  // The count includes the background, so the caller gives just the number of views that its
  // function writes.
  s.Write16(static_cast<uint16_t>(1 + moreCount));
  Background(s);
  more(s);
  s.Write16(static_cast<uint16_t>(current));
  s.Write16(static_cast<uint16_t>(background));
  s.Write8(static_cast<uint8_t>(columnsFirst));
}

// Writes a window of a frame and one bar. The order decides which of them reference 1 names, so a
// frame reference can be made to point at the bar.
void Window(TStream& s, bool barFirst, int frameRef) {
  s.Write16(kWindowStreamType);
  RawView(s, 30, 10, sfVisible, ofSelectable);
  s.Write16(2);
  if (barFirst) {
    // The bar is written by the registered storer and not by hand; the temporary lives until the
    // statement ends.
    s.Put(std::make_unique<TScrollBar>(TRect(29, 1, 30, 9)).get());
    Frame(s);
  } else {
    Frame(s);
    s.Put(std::make_unique<TScrollBar>(TRect(29, 1, 30, 9)).get());
  }
  s.Write16(0);
  s.Write8(wfMove);
  // The zoom rectangle, as two corners: the same 30 by 10 as the window.
  for (int v : {0, 0, 30, 10})
    s.WriteInt16(static_cast<int16_t>(v));
  s.WriteInt16(1);
  s.Write8(wpBlueWindow);
  s.WriteStr("W");
  s.Write16(static_cast<uint16_t>(frameRef));
}

// The function writes the whole stream, and the status is what reading it must end with.
struct DamageCase {
  const char* Name;
  std::function<void(TStream&)> Write;
  int Status;
};

class DamagedDesktops : public WidgetStreams,
                        public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedDesktops, EndInTheirErrorAndNoDesktop) {
  const DamageCase& c = GetParam();
  TMemoryStream out;
  c.Write(out);
  // Writing the damaged bytes has to succeed, so that the error found later comes from the
  // reading.
  ASSERT_TRUE(out.Ok());
  TMemoryStream in(out.Bytes());
  const std::unique_ptr<TDesktop> desktop = in.GetAs<TDesktop>();
  EXPECT_EQ(in.Status(), c.Status) << c.Name;
  // Holds both ways: an error gives no desktop, and the sound case does give one.
  EXPECT_EQ(desktop == nullptr, c.Status != stOk) << c.Name;
}

auto NoMore = [](TStream&) {};
auto AWindow = [](TStream& s) { Window(s, false, 1); };
std::function<void(TStream&)> PlainViews(int count) {
  return [count](TStream& s) {
    for (int i = 0; i < count; ++i) {
      s.Write16(kViewStreamType);
      RawView(s, 1, 1);
    }
  };
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    DamagedDesktops,
    ::testing::Values(
        DamageCase{"sound, as the others are built",
                   [](TStream& s) { Desktop(s, AWindow, 1, 2, 1); }, stOk},
        DamageCase{"negative width",
                   [](TStream& s) {
                     s.Write16(kDesktopStreamType);
                     RawView(s, -1, 23);
                   },
                   stFormatError},
        DamageCase{"negative height of a sub-view",
                   [](TStream& s) {
                     Desktop(
                         s,
                         [](TStream& t) {
                           t.Write16(kViewStreamType);
                           RawView(t, 10, -3);
                         },
                         1, 0, 1);
                   },
                   stFormatError},
        DamageCase{"current beyond the sub-views",
                   [](TStream& s) { Desktop(s, AWindow, 1, 3, 1); },
                   stFormatError},
        DamageCase{"background naming a window",
                   [](TStream& s) { Desktop(s, AWindow, 1, 0, 2); },
                   stFormatError},
        DamageCase{"background beyond the sub-views",
                   [](TStream& s) { Desktop(s, NoMore, 0, 0, 2); },
                   stFormatError},
        DamageCase{"frame naming a scroll bar",
                   [](TStream& s) {
                     Desktop(
                         s, [](TStream& t) { Window(t, true, 1); }, 1, 0, 1);
                   },
                   stFormatError},
        DamageCase{"frame beyond the window's sub-views",
                   [](TStream& s) {
                     Desktop(
                         s, [](TStream& t) { Window(t, false, 3); }, 1, 0, 1);
                   },
                   stFormatError},
        DamageCase{"columns-first flag of 2",
                   [](TStream& s) { Desktop(s, NoMore, 0, 0, 1, 2); },
                   stFormatError},
        DamageCase{"null among the sub-views",
                   [](TStream& s) {
                     Desktop(
                         s, [](TStream& t) { t.Put(nullptr); }, 1, 0, 1);
                   },
                   stFormatError},
        DamageCase{"unknown type among the sub-views",
                   [](TStream& s) {
                     Desktop(
                         s, [](TStream& t) { t.Write16(999); }, 1, 0, 1);
                   },
                   stGetError},
        DamageCase{"a window where a desktop belongs",
                   [](TStream& s) { Window(s, false, 1); }, stGetError},
        DamageCase{"as many sub-views as a desktop holds",
                   [](TStream& s) {
                     Desktop(s, PlainViews(TDesktop::kMaxViews - 1),
                             TDesktop::kMaxViews - 1, 0, 1);
                   },
                   stOk},
        DamageCase{"more sub-views than a desktop holds",
                   [](TStream& s) {
                     Desktop(s, PlainViews(TDesktop::kMaxViews),
                             TDesktop::kMaxViews, 0, 1);
                   },
                   stFormatError},
        DamageCase{"a count of 60000 sub-views in a few bytes",
                   [](TStream& s) {
                     s.Write16(kDesktopStreamType);
                     RawView(s, 80, 23);
                     s.Write16(60000);
                     s.WriteBytes(std::string(20, '\0').data(), 20);
                   },
                   stReadError}));

// Views numbered by where they stand, for groups of more sub-views than a
// stored form holds.
std::unique_ptr<TView> Numbered(int i) {
  auto view = std::make_unique<TView>(TRect(0, 0, 1, 1));
  view->Origin = {i % 1000, i / 1000};
  return view;
}

int NumberOf(const TView* view) {
  return view->Origin.y * 1000 + view->Origin.x;
}

// The stored form has room for the front-most views; the current one and
// a desktop's background, which the stored references name, come along
// wherever they stand, in their places in the Z-order.
TEST_F(WidgetStreams, AGroupOfMoreViewsThanFitStoresTheFrontMostAndTheNamed) {
  const int count = kMaxStoredSubViews + 2;
  TGroup group(TRect(0, 0, 80, 25));
  for (int i = 0; i < count; ++i)
    group.Insert(Numbered(i));
  group.SubViewAt(1)->Options |= ofSelectable;
  group.SetCurrent(group.SubViewAt(1), SelectMode::Normal);
  EXPECT_EQ(SubViewsLeftOut(group), 2);
  TMemoryStream in(Stored(&group));
  const std::unique_ptr<TGroup> loaded = in.GetAs<TGroup>();
  ASSERT_NE(loaded, nullptr) << in.Status();
  ASSERT_EQ(loaded->SubViewCount(), kMaxStoredSubViews);
  EXPECT_EQ(loaded->Current, loaded->SubViewAt(0));
  EXPECT_EQ(NumberOf(loaded->SubViewAt(0)), 1);
  EXPECT_EQ(NumberOf(loaded->SubViewAt(1)), 3);
  EXPECT_EQ(NumberOf(loaded->Front()), count - 1);
  EXPECT_EQ(SubViewsLeftOut(*loaded), 0);

  TDesktop desktop(TRect(0, 1, 80, 24));
  for (int i = 0; i < TDesktop::kMaxViews; ++i)
    desktop.Insert(Numbered(i));
  // Behind every other view but the background.
  TView* current = desktop.SubViewAt(1);
  current->Options |= ofSelectable;
  desktop.SetCurrent(current, SelectMode::Normal);
  EXPECT_EQ(SubViewsLeftOut(desktop), 1);
  TMemoryStream desktopIn(Stored(&desktop));
  const std::unique_ptr<TDesktop> back = desktopIn.GetAs<TDesktop>();
  ASSERT_NE(back, nullptr) << desktopIn.Status();
  ASSERT_EQ(back->SubViewCount(), TDesktop::kMaxViews);
  EXPECT_EQ(back->Background, back->SubViewAt(0));
  EXPECT_EQ(back->Current, back->SubViewAt(1));
  EXPECT_EQ(NumberOf(back->Current), 0);
  EXPECT_EQ(NumberOf(back->SubViewAt(2)), 2) << "the one after it left out";
  EXPECT_EQ(NumberOf(back->Front()), TDesktop::kMaxViews - 1);
}

TEST_F(WidgetStreams, AHugeCountIsRefusedBeforeAnySubViewIsRead) {
  TMemoryStream out;
  out.Write16(kGroupStreamType);
  RawView(out, 10, 10);
  out.Write16(60000);
  // The position right after the count. The reader goes over the same bytes, so it can be compared
  // with the reader's position later.
  const size_t afterCount = out.GetPos();
  // Room for 9999 sub-views of a type number each.
  out.WriteBytes(std::string(19998, '\0').data(), 19998);
  TMemoryStream in(out.Bytes());
  EXPECT_EQ(in.Get(), nullptr);
  EXPECT_EQ(in.Status(), stReadError);
  // The reader has not moved past the count: it compared 60000 with the bytes left before it read
  // a sub-view or made room for one.
  EXPECT_EQ(in.GetPos(), afterCount);
}

TEST_F(WidgetStreams, GroupsNestedBeyondTheLimitAreAFormatError) {
  auto outer = std::make_unique<TGroup>(TRect(0, 0, 80, 25));
  TGroup* g = outer.get();
  // With the outer group this makes one level more than the limit, and g ends as the innermost
  // group.
  for (int i = 0; i < TStream::kMaxObjectDepth; ++i)
    g = g->Insert(std::make_unique<TGroup>(TRect(0, 0, 80, 25)));
  // Storing has no such limit, as Stored expects it to succeed; it is the loading that refuses.
  TMemoryStream in(Stored(outer.get()));
  EXPECT_EQ(in.Get(), nullptr);
  EXPECT_EQ(in.Status(), stFormatError);

  // One level less loads.
  g->Owner->Delete(g);
  TMemoryStream fits(Stored(outer.get()));
  EXPECT_NE(fits.Get(), nullptr);
  EXPECT_TRUE(fits.Ok());
}

TEST_F(WidgetStreams, RunningStateIsNeitherStoredNorLoaded) {
  TView view(TRect(0, 0, 5, 5));
  // Sets every bit, so the stored value shows which ones are taken out.
  view.State = 0xFFFF;
  const std::string bytes = Stored(&view);
  // Type number, origin, size, cursor, the two modes, the help context.
  const size_t at = 2 + 12 + 2 + 2;
  // The flags that tell what a view is doing at the moment are dropped; the others are kept.
  constexpr uint16_t kKept = 0xFFFF & ~(sfActive | sfSelected | sfFocused |
                                        sfModal | sfDragging | sfExposed);
  // The low byte comes first in the stream, and bytes are compared unsigned because char may be
  // signed.
  EXPECT_EQ(static_cast<uint8_t>(bytes[at]), kKept & 0xFF);
  EXPECT_EQ(static_cast<uint8_t>(bytes[at + 1]), kKept >> 8);

  // Now the other direction: the flags are in the stream itself, put there by hand, and loading
  // has to drop them without help from the storer.
  TMemoryStream out;
  out.Write16(kViewStreamType);
  RawView(out, 5, 5, 0xFFFF);
  TMemoryStream in(out.Bytes());
  const std::unique_ptr<TView> back = in.GetAs<TView>();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->State, kKept);
}

TEST_F(WidgetStreams, AScrollBarFollowsItsOwnRulesAfterLoading) {
  TMemoryStream out;
  out.Write16(kScrollBarStreamType);
  RawView(out, 1, 10);
  // Value, minimum, maximum, page step and arrow step. The maximum 5 is raised to the minimum 10,
  // which then pulls the value 50 down to 10. Negative steps become 0, also INT_MIN, which has no
  // positive counterpart in an int.
  for (int v : {50, 10, 5, -3, INT_MIN})
    out.WriteInt32(v);
  TMemoryStream in(out.Bytes());
  const std::unique_ptr<TScrollBar> bar = in.GetAs<TScrollBar>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->MinVal, 10);
  EXPECT_EQ(bar->MaxVal, 10) << "the range is never empty";
  EXPECT_EQ(bar->Value, 10);
  EXPECT_EQ(bar->PgStep, 0);
  EXPECT_EQ(bar->ArStep, 0);
}

// --- bounds beyond any screen ---

struct BoundsCase {
  // The bounds the window has when stored; the other two fields are what must come back.
  TRect Stored;
  TPoint Origin;
  TPoint Size;
};

class LoadedBounds : public WidgetStreams,
                     public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(LoadedBounds, AreBroughtWithinAScreen) {
  const BoundsCase& c = GetParam();
  // The constructor takes such bounds and they are stored without an error, so the limits are seen
  // at work in the loading.
  TWindow stored(c.Stored, "W", 1);
  TMemoryStream in(Stored(&stored));
  const std::unique_ptr<TWindow> window = in.GetAs<TWindow>();
  ASSERT_NE(window, nullptr) << in.Status();
  EXPECT_EQ(window->Origin, c.Origin);
  EXPECT_EQ(window->Size, c.Size);
  // The zoom rectangle is brought in along with the window, or zooming could bring the huge size
  // back.
  EXPECT_EQ(window->ZoomRect, TRect(c.Origin, c.Origin + c.Size));
  ASSERT_NE(window->Frame, nullptr);
  EXPECT_EQ(window->Frame->Size, c.Size);
  // What was brought in stores as it loaded.
  EXPECT_EQ(Stored(window.get()),
            Stored(std::make_unique<TWindow>(TRect(c.Origin, c.Origin + c.Size),
                                             "W", 1)
                       .get()));
}

// An origin is held within -1024..1024 and a size within 0..1024, separately for x and y. In the
// last case x 1025 becomes 1024 and the width of 1025 becomes 1024, while y 2 and the height of 1
// stay. The first case sits exactly on the size limit and is not changed.
INSTANTIATE_TEST_SUITE_P(
    Windows,
    LoadedBounds,
    ::testing::Values(
        BoundsCase{TRect(3, 4, 1027, 1028), {3, 4}, {1024, 1024}},
        BoundsCase{TRect(0, 0, 32767, 32767), {0, 0}, {1024, 1024}},
        BoundsCase{TRect(-32768, -32768, -1, 0), {-1024, -1024}, {1024, 1024}},
        BoundsCase{TRect(32767, -1025, 32767, -1025), {1024, -1024}, {0, 0}},
        BoundsCase{TRect(1025, 2, 2050, 3), {1024, 2}, {1024, 1}}));

TEST_F(WidgetStreams, ADesktopOfHugeWindowsDrawsWhatShowsOfThem) {
  TDesktop stored(TRect(0, 1, 80, 24));
  for (int i = 0; i < 100; ++i) {
    stored.Insert(
        std::make_unique<TWindow>(TRect(0, 0, 32767, 32767), "Huge", 1));
  }
  TMemoryStream in(Stored(&stored));
  std::unique_ptr<TDesktop> loaded = in.GetAs<TDesktop>();
  ASSERT_NE(loaded, nullptr) << in.Status();
  // The hundred windows and the desktop's background.
  ASSERT_EQ(loaded->SubViewCount(), 101);
  EXPECT_EQ(loaded->Current->Size, (TPoint{1024, 1024}));

  ProgramRoot root;
  // Read before the insertion, as inserting may draw already. The limit of a mebibyte is for a
  // hundred windows together, about ten kilobytes each.
  const size_t before = g_heapBytes;
  TDesktop* desktop = root.Insert(std::move(loaded));
  root.Redraw();
  // Each frame shows 80 by 23 cells of its 1024 by 1024; the joins of its
  // outlines for the whole of it would take a mebibyte a frame.
  EXPECT_LT(g_heapBytes - before, size_t{1} << 20);
  // The front window's top left corner fills the desktop.
  std::string top = "╔═[■]";
  // The corner, one line cell and the close box take columns 0 to 4; the top edge goes on to the
  // end of the screen.
  for (int x = 5; x < 80; ++x)
    top += "═";
  EXPECT_EQ(test::RowText(root.Screen, 1), top);
  // The other 22 rows of the desktop show the left edge and blank inside. The right and bottom
  // edges lie far outside.
  for (int y = 2; y < 24; ++y)
    EXPECT_EQ(test::RowText(root.Screen, y), "║" + std::string(79, ' ')) << y;
  EXPECT_EQ(desktop->Current, desktop->SubViewAt(100));
}

TEST_F(WidgetStreams, AViewOfAnUnregisteredClassFailsTheWholePut) {
  // Derives from a registered class but has no type number of its own. It must not be stored as a
  // plain TView, which would lose what it is.
  struct Gauge : TView {
    using TView::TView;
  };
  ProgramRoot root;
  TDesktop* desktop = Sample(root);
  // Put two levels down, inside the current window, so the error has to come up through the window
  // and the desktop.
  static_cast<TWindow*>(desktop->Current)
      ->Insert(std::make_unique<Gauge>(TRect(1, 1, 5, 2)));
  TMemoryStream out;
  out.Put(desktop);
  EXPECT_EQ(out.Status(), stPutError);
}

// --- the fuzz target's seeds ---

// The seeds are desktops this code writes; QVN_WRITE_DESKTOP_SEEDS=1 writes
// them again after a change of a stored form.
TEST_F(WidgetStreams, TheDesktopSeedsAreTheDesktopsStoredNow) {
  // The first step up drops the file name, the next two leave the widgets and tests directories,
  // and the path then goes down to the corpus.
  const std::filesystem::path seeds = std::filesystem::path(__FILE__)
                                          .parent_path()
                                          .parent_path()
                                          .parent_path() /
                                      "fuzz" / "corpus" / "desktop";
  // The same builders as in the round trips, so a seed is a desktop that is known to load and
  // store again.
  const struct {
    const char* Name;
    Builder Build;
  } kSeeds[] = {{"background_only.dsk", EmptyDesktop},
                {"one_window.dsk", OneWindow},
                {"scroll_bars.dsk", ScrollBars},
                {"nested_groups.dsk", NestedGroups},
                {"no_background.dsk", NoBackground},
                {"sample.dsk", Sample}};
  // Null when the variable is not set, so it is tested before a string is made of it.
  const char* write = std::getenv("QVN_WRITE_DESKTOP_SEEDS");
  for (const auto& seed : kSeeds) {
    const std::string path = (seeds / seed.Name).string();
    const std::string bytes = StoredDesktop(seed.Build);
    // Only the exact text 1 rewrites the files. An ordinary run leaves them as they are and
    // reports a difference.
    if (write != nullptr && std::string(write) == "1")
      WriteBytes(path, bytes);
    // After a rewrite this reads the new file back, so it also checks that the writing worked.
    EXPECT_EQ(ReadBytes(path), bytes)
        << path << " is stale: run with QVN_WRITE_DESKTOP_SEEDS=1";
  }
}

}  // namespace
