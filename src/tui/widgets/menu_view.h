// TMenuView: what the menu bar and the pull-down boxes share. Execute is
// the modal loop of a running menu: it follows keys and the mouse, opens
// the boxes of sub-menus (each running its own loop in front of the
// others) and returns the command chosen, or 0.
#pragma once

#include "tui/widgets/menu.h"
#include "tui/widgets/view.h"

class TMenuView : public TView {
 public:
  TMenuView(const TRect& bounds, TMenu* menu, TMenuView* parent);

  Command Execute() override;
  // Keeps the items' Disabled in step with the program's command set.
  void HandleEvent(TEvent& event) override;
  // The help context of the current item, or of the item that opened this
  // menu when that one has none.
  uint16_t GetHelpCtx() override;
  // Normal, disabled, shortcut, selected, selected disabled, selected
  // shortcut: entries 2 to 7 of the application palette.
  TPalette GetPalette() const override;

  // The enabled item of this menu whose highlighted letter is ch, either
  // case; null when there is none.
  TMenuItem* FindItem(char ch);
  // The enabled command item anywhere in the tree below this menu whose
  // KeyCode is key.
  TMenuItem* HotKey(KeyCode key);

  // Where an item lies, in this view's coordinates.
  virtual TRect GetItemRect(const TMenuItem& item) const = 0;

  TMenu* Menu;
  TMenuView* ParentMenu;
  // The highlighted item while the menu runs; null otherwise.
  TMenuItem* Current = nullptr;

 protected:
  // The bar lays its items out in a row and opens boxes as the selection
  // moves; boxes list theirs in a column.
  virtual bool IsBar() const { return false; }
  // The low byte of the result colours the item's text, the high byte its
  // "~" letter.
  uint16_t ItemColors(const TMenuItem& item, bool selected) const;
  // The enabled title of this menu that Alt plus its highlighted letter, or
  // its own KeyCode, opens.
  TMenuItem* TitleForKey(KeyCode key);

 private:
  enum class Step { Stay, Choose, Leave };

  Step MouseStep(TEvent& event);
  Step KeyStep(TEvent& event, Command& result);
  Step CommandStep(TEvent& event);
  // Makes item the current one and chooses it.
  Step Pick(TMenuItem* item);
  // The item (never a separator) at a point of this view, or null.
  TMenuItem* ItemAt(TPoint local);
  // Whether the mouse is over the parent's current item: the one whose
  // box this is.
  bool OverOpeningItem(TPoint global) const;
  bool OverParentMenus(TPoint global) const;
  TMenuView* TopMenu();
  // Moves the selection to the next (or previous) item that is not a
  // separator, wrapping around.
  void MoveCurrent(bool forwards);
  TMenuItem* FirstItem(bool fromEnd);
  // Runs the box of item's sub-menu; escaped tells whether Esc closed it.
  Command OpenSubMenu(TMenuItem& item, bool& escaped);

  // While the bar runs: whether the current item's box opens by itself, as
  // it does once the user has opened one box.
  bool autoOpen_ = false;
  // Set when Esc ended the loop, so that the bar stays open without a box.
  bool escaped_ = false;
};
