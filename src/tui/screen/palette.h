// Palettes: each view maps its colour indices (1-based) through its own
// palette into its owner's, up to the application palette, whose entries
// are attributes.
#pragma once

#include <cstdint>
#include <string_view>

// A palette is a string of bytes; entry i (1-based) is byte i - 1. An empty
// palette passes indices through unchanged.
class TPalette {
 public:
  constexpr TPalette() = default;
  constexpr explicit TPalette(std::string_view entries) : entries_(entries) {}

  constexpr int Size() const { return static_cast<int>(entries_.size()); }
  constexpr bool Empty() const { return entries_.empty(); }
  constexpr uint8_t operator[](int index) const {
    return static_cast<uint8_t>(entries_[index - 1]);
  }

 private:
  std::string_view entries_;
};

// Attribute for an index that no palette holds: a loud colour that shows
// the mistake on screen.
inline constexpr uint8_t kErrorAttr = 0xCF;

// The application palette's layout:
//   1       desktop background
//   2..7    menus and status line: normal, disabled, shortcut, selected,
//           selected disabled, selected shortcut
//   8..15   blue window, 16..23 cyan window, 24..31 grey window: frame
//           passive, frame active, frame icons, scroll bar page, scroll bar
//           arrows, normal text, selected text, reserved
//   32..63  grey dialog: frame passive, frame active, frame icons, scroll
//           bar page, scroll bar arrows, static text, label normal, label
//           highlight, label shortcut, button normal, button default,
//           button selected, button disabled, button shortcut, button
//           shadow, cluster normal, cluster selected, cluster shortcut,
//           input normal, input selected, input arrows, history button,
//           history sides, history bar page, history bar icons, list
//           normal, list focused, list selected, list divider, info pane,
//           cluster disabled, reserved
enum class AppPalette : uint8_t { Color, Monochrome };

TPalette ApplicationPalette(AppPalette kind);
