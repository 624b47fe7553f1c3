// Code page 437, the character set every cell and every text of the
// framework is in, against Unicode: the backend shows cells and maps typed
// characters through it, and names from the system are shown through it.
#pragma once

#include <cstdint>
#include <optional>

// The glyph byte b shows as. Byte 0 is a blank; 1..31 and 127 are the
// PC's symbols (smileys, card suits, arrows, the house), not controls.
char32_t Cp437ToUnicode(uint8_t b);

// The byte that shows c, when code page 437 has it. A blank is 32, never 0.
std::optional<uint8_t> UnicodeToCp437(char32_t c);
