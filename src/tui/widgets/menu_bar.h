// TMenuBar: the line of sub-menu titles at the top of the program. It
// sees keys before the focused view: F10 and cmMenu open it, Alt with a
// title's letter opens that title's box, and the keys of the items become
// their commands.
#pragma once

#include <memory>

#include "tui/widgets/menu_view.h"

class TMenuBar : public TMenuView {
 public:
  // A null menu makes an empty bar.
  TMenuBar(const TRect& bounds, std::unique_ptr<TMenu> menu);

  // Titles as " ~F~ile " one after another from column 1. A program's own
  // bar may draw more over what this draws.
  void Draw() override;
  void HandleEvent(TEvent& event) override;
  // Titles that do not fit on the line have an empty rectangle.
  TRect GetItemRect(const TMenuItem& item) const override;

 protected:
  bool IsBar() const override { return true; }

 private:
  // Runs the menu modally with event (when it is not cleared) as its first
  // event, then sends the command chosen.
  void Run(TEvent& event);

  std::unique_ptr<TMenu> ownedMenu_;
};
