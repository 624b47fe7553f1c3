// Reads arbitrary bytes as a stored desktop, as the program reads the one
// in its settings file, then checks what the program relies on: a stream it
// cannot read gives an error and no desktop; a desktop it could read holds
// only references into its own views, stores again into bytes that load
// into the same bytes once more, and can be shown.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "screen_root.h"
#include "tui/objects/stream.h"
#include "tui/widgets/background.h"
#include "tui/widgets/desktop.h"
#include "tui/widgets/frame.h"
#include "tui/widgets/widget_streams.h"
#include "tui/widgets/window.h"

namespace {

// Stops the run with what went wrong, so that libFuzzer keeps the input.
void Require(bool ok, const char* what) {
  if (ok)
    return;
  std::fprintf(stderr, "desktop_stream_fuzz: %s\n", what);
  std::abort();
}

bool RefersIntoGroup(const TGroup& group, const TView* view) {
  return view == nullptr || group.IndexOf(view) >= 0;
}

void CheckTree(const TView& view, int depth) {
  Require(depth <= TStream::kMaxObjectDepth, "views nested beyond the limit");
  Require(view.Size.x >= 0 && view.Size.y >= 0, "a negative size");
  constexpr uint16_t kStoredNever = sfFocused | sfModal | sfDragging;
  Require(!(view.State & kStoredNever), "a running state flag was loaded");
  const auto* group = dynamic_cast<const TGroup*>(&view);
  if (group == nullptr)
    return;
  Require(RefersIntoGroup(*group, group->Current),
          "the current view is no sub-view");
  if (const auto* window = dynamic_cast<const TWindow*>(&view))
    Require(RefersIntoGroup(*group, window->Frame), "the frame is no sub-view");
  if (const auto* desktop = dynamic_cast<const TDesktop*>(&view)) {
    Require(RefersIntoGroup(*group, desktop->Background),
            "the background is no sub-view");
  }
  for (int i = 0; i < group->SubViewCount(); ++i) {
    const TView* sub = group->SubViewAt(i);
    Require(sub->Owner == group, "a sub-view with another owner");
    CheckTree(*sub, depth + 1);
  }
}

std::string Stored(const TDesktop& desktop) {
  TMemoryStream out;
  out.Put(&desktop);
  Require(out.Ok(), "a loaded desktop cannot be stored");
  return out.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterWidgetTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  TMemoryStream in(std::string(reinterpret_cast<const char*>(data), size));
  std::unique_ptr<TDesktop> desktop = in.GetAs<TDesktop>();
  if (desktop == nullptr) {
    // A stored null is the one way to no desktop without an error.
    const bool storedNull = size >= 2 && data[0] == 0 && data[1] == 0;
    Require(!in.Ok() || storedNull, "no desktop and no error");
    return 0;
  }
  Require(in.Ok(), "a desktop and an error");
  CheckTree(*desktop, 1);

  const std::string bytes = Stored(*desktop);
  TMemoryStream again(bytes);
  const std::unique_ptr<TDesktop> reloaded = again.GetAs<TDesktop>();
  Require(reloaded != nullptr && again.Ok(), "a stored desktop does not load");
  Require(again.Remaining() == 0, "loading left stored bytes unread");
  Require(Stored(*reloaded) == bytes, "storing a reloaded desktop differs");

  ScreenRoot root;
  root.Insert(std::move(desktop));
  root.Redraw();
  return 0;
}
