// The colour index a terminal of 256 colours (the end-to-end harness's
// xterm-256color) shows for a colour of the classic 16: the same, but for
// the two greys, which the program draws with the 256-colour palette's
// fixed greys nearest to them, so that they look alike in every terminal.
#pragma once

namespace test {

constexpr int ShownColour(int classic) {
  return classic == 7 ? 248 : classic == 8 ? 240 : classic;
}

}  // namespace test
