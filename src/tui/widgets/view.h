// TView, the base of everything on the screen: a rectangle owned by a
// group, that draws itself, receives events and carries the state flags
// that the focus chain, the modal loop and the frame drawing read.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "tui/core/command_set.h"
#include "tui/core/event.h"
#include "tui/core/geometry.h"
#include "tui/objects/streamable.h"
#include "tui/screen/draw_buffer.h"
#include "tui/screen/palette.h"

class TGroup;

// State flags.
enum : uint16_t {
  sfVisible = 0x001,
  sfCursorVis = 0x002,
  sfCursorIns = 0x004,
  sfShadow = 0x008,
  sfActive = 0x010,
  sfSelected = 0x020,
  sfFocused = 0x040,
  sfDragging = 0x080,
  sfDisabled = 0x100,
  sfModal = 0x200,
  sfDefault = 0x400,
  sfExposed = 0x800,
};

// Options.
enum : uint16_t {
  ofSelectable = 0x001,
  ofTopSelect = 0x002,
  ofFirstClick = 0x004,
  ofFramed = 0x008,
  ofPreProcess = 0x010,
  ofPostProcess = 0x020,
  ofBuffered = 0x040,
  ofTileable = 0x080,
  ofCenterX = 0x100,
  ofCenterY = 0x200,
  ofCentered = 0x300,
  ofValidate = 0x400,
};

// How a view follows a change of its owner's size.
enum : uint8_t {
  gfGrowLoX = 0x01,
  gfGrowLoY = 0x02,
  gfGrowHiX = 0x04,
  gfGrowHiY = 0x08,
  gfGrowAll = 0x0F,
  gfGrowRel = 0x10,
};

// How a view may be dragged.
enum : uint8_t {
  dmDragMove = 0x01,
  dmDragGrow = 0x02,
  dmLimitLoX = 0x10,
  dmLimitLoY = 0x20,
  dmLimitHiX = 0x40,
  dmLimitHiY = 0x80,
  dmLimitAll = 0xF0,
};

enum : uint16_t {
  hcNoContext = 0,
  hcDragging = 1,
};

// Where a view was last put, by Locate or by its insertion into a group,
// and the size its owner had then.
struct TPlacement {
  TRect Bounds;
  TPoint OwnerSize;
};

class TView : public TStreamable {
 public:
  explicit TView(const TRect& bounds);
  TView(const TView&) = delete;
  TView& operator=(const TView&) = delete;
  // Takes the view out of its owner first.
  ~TView() override;

  // --- what descendants override ---
  virtual void Draw();
  virtual void HandleEvent(TEvent& event);
  virtual void SetState(uint16_t state, bool enable);
  // Empty: colour indices pass to the owner unchanged.
  virtual TPalette GetPalette() const;
  // Whether the view agrees to the command that would close it (cmClose,
  // cmQuit, cmOK, ...) or, for cmValid, whether it was built correctly.
  virtual bool Valid(Command command);
  virtual void ChangeBounds(const TRect& bounds);
  // The bounds the view takes for its owner's present size: its placement
  // followed by GrowMode from the owner's size then to the size now, within
  // the size limits. Working from the placement, never from what an earlier
  // change of size made of it, nothing drifts or is lost on the way, and the
  // view is back at its placement whenever its owner is back at that size.
  virtual TRect CalcBounds();
  // The smallest and largest size the view takes; where they conflict, the
  // smallest wins.
  virtual void SizeLimits(TPoint& min, TPoint& max);
  virtual uint16_t GetHelpCtx();
  virtual void EndModal(Command command);
  // Whether the view goes into its owner's stored form; a view that shows
  // what a run found, not worth keeping, stays out (and a reference to it
  // is stored as none). True here.
  virtual bool Stored() const { return true; }
  // An event could not be handled for lack of memory: the owner is told,
  // as far up as a view that handles it (the program).
  virtual void OutOfMemory();
  // Runs the view modally; a plain view has no loop and returns cmCancel.
  virtual Command Execute();
  // The data record of a dialog control.
  virtual size_t DataSize();
  virtual void GetData(void* rec);
  virtual void SetData(const void* rec);
  // Events come from and go back to the application at the top.
  virtual void GetEvent(TEvent& event);
  virtual void PutEvent(const TEvent& event);
  // Called when the view has been inserted into a group that is in the
  // application.
  virtual void Awaken();

  // --- geometry ---
  TRect GetBounds() const;
  TRect GetExtent() const;
  // The part of the extent inside all owners, in the view's coordinates.
  TRect GetClipRect() const;
  TPoint MakeGlobal(TPoint local) const;
  TPoint MakeLocal(TPoint global) const;
  bool MouseInView(TPoint global) const;
  // Moves and sizes the view within its size limits, redrawing what
  // changed. The bounds become its placement, which later changes of the
  // owner's size start from.
  void Locate(TRect bounds);
  const TPlacement& Placement() const { return placement_; }
  // bounds moved inside room, and shrunk to it where they cannot fit,
  // within the size limits; a view larger than room even so keeps room's
  // top left corner.
  TRect KeepInside(const TRect& bounds, const TRect& room);
  void MoveTo(int x, int y);
  // Follows the mouse (when the event is a mouse press) or the arrow keys
  // (otherwise) to move or resize the view, inside limits. A drag that
  // ends where it began (Esc, or a press without a move) leaves the
  // placement as it was.
  void DragView(TEvent& event,
                uint8_t mode,
                const TRect& limits,
                TPoint minSize,
                TPoint maxSize);

  // --- state ---
  bool GetState(uint16_t state) const { return (State & state) == state; }
  void Show();
  void Hide();
  // Makes the view the current one of its owner (and brings it to the
  // front when it has ofTopSelect).
  void Select();
  // Selects the view unless the current view refuses to lose the focus.
  bool Focus();
  void MakeFirst();
  // Puts the view in the owner's Z-order just in front of target (behind
  // everything when target is null).
  void PutInFrontOf(TView* target);
  // Whether any part of the view can show on screen: it and its owners are
  // visible, the root has a screen, and in an owner that keeps a cover map
  // not all of it is covered by views in front.
  bool Exposed() const;
  // The modal view that receives events now: the one the innermost
  // ExecView runs, else the nearest modal owner.
  TView* TopView();

  // --- drawing ---
  void DrawView();
  // Attribute for a colour index through this view's and its owners'
  // palettes; the high byte of color maps to the high byte.
  uint16_t GetColor(uint16_t color) const;
  void WriteBuf(int x, int y, int w, int h, const TScreenCell* buf);
  void WriteLine(int x, int y, int w, int h, const TDrawBuffer& b);
  void WriteStr(int x, int y, std::string_view s, uint8_t color);

  // --- cursor ---
  void SetCursor(int x, int y);
  void ShowCursor();
  void BlockCursor();

  // --- events ---
  void ClearEvent(TEvent& event);
  // Waits for the next mouse event of the given kinds; false once the
  // button is released.
  bool MouseEvent(TEvent& event, uint16_t mask);
  void KeyEvent(TEvent& event);

  // --- the program-wide set of enabled commands ---
  static bool CommandEnabled(Command command);
  static void EnableCommands(const TCommandSet& commands);
  static void DisableCommands(const TCommandSet& commands);
  static void GetCommands(TCommandSet& commands);
  static void SetCommands(const TCommandSet& commands);
  static void EnableCommand(Command command);
  static void DisableCommand(Command command);
  // Set whenever the enabled set changes; the application's Idle clears it
  // and tells the menu bar and the status line.
  static bool CommandSetChanged;
  // How many views have been made so far: a view takes the enabled set as
  // it is when it is made.
  static uint64_t ViewsMade() { return viewsMade_; }

  // Where a view casts its shadow, and the attribute of shadowed cells.
  static constexpr TPoint kShadowSize{2, 1};
  static constexpr uint8_t kShadowAttr = 0x08;

  TGroup* Owner = nullptr;
  TPoint Origin;
  TPoint Size;
  TPoint Cursor;
  uint8_t GrowMode = 0;
  uint8_t DragMode = dmLimitLoY;
  uint16_t HelpCtx = hcNoContext;
  uint16_t State = sfVisible;
  uint16_t Options = 0;
  uint16_t EventMask = evMouseDown | evKeyDown | evCommand;

 protected:
  // Redraws, inside the view's bounds and shadow, whatever its owner shows
  // there: after the view was hidden, moved or sent back.
  void DrawUnderView(const TRect& oldBounds);

 private:
  friend class TGroup;
  // Where the views of the application can be drawn, in screen cells; views
  // that redraw what lies under another narrow it for the time being.
  static TRect drawClip_;
  static TCommandSet curCommandSet_;
  static TView* topView_;
  static uint64_t viewsMade_;

  // Set by Locate (which a drag that changes nothing undoes) and by the
  // group that takes the view in.
  TPlacement placement_;
  // Where the view stands in its owner's cover map: the map's stamp when
  // it showed some of itself there, and its layer, counted from the front.
  uint32_t coverStamp_ = 0;
  int32_t coverLayer_ = 0;

  void WriteCells(int x, int y, int count, const TScreenCell* cells);
  uint8_t MapColor(uint8_t color) const;
  void MoveGrow(TPoint p,
                TPoint s,
                const TRect& limits,
                TPoint minSize,
                TPoint maxSize,
                uint8_t mode);
};

// A view that leaves its owner while one of its own event handlers may
// still be running (a window that closes itself) is handed here and
// destroyed by CollectDestroyed, which the application's loop calls between
// events.
void DestroyLater(std::unique_ptr<TView> view);
void CollectDestroyed();

// Where the hardware cursor goes: at the cursor of the focused view at the
// end of the focus chain from root, when that view shows its cursor and the
// position is not covered; hidden otherwise.
TCursorState FindCursor(TView* root);

// Sends a command or broadcast to receiver and returns the InfoPtr of the
// event when the receiver handled it (cleared it), else null.
void* Message(TView* receiver, uint16_t what, Command command, void* infoPtr);
