// Measures how many bytes the framework sends the terminal per keystroke:
// runs the framework demo in a pseudo terminal and counts what it writes
// for keys that change one line of a window, against the bytes of the
// whole first screen.
//
//   qvn-screen-bytes PATH_TO_FRAMEWORK_DEMO [KEYS]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "e2e/harness.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FRAMEWORK_DEMO [KEYS]\n", argv[0]);
    return 2;
  }
  const int keys = argc > 2 ? std::atoi(argv[2]) : 20;
  e2e::Session s(e2e::SessionOptions{.Argv = {argv[1]}});
  if (!s.WaitForText("Window 3") || !s.WaitQuiet(e2e::Millis(200)))
    return 1;
  const size_t firstScreen = s.BytesReceived();

  // Each Down moves the scroll bar of the front window one step: its
  // indicator and the line that shows the value change.
  size_t before = s.BytesReceived();
  for (int i = 1; i <= keys; ++i) {
    s.Key("Down");
    if (!s.WaitForText("Value " + std::to_string(i)) ||
        !s.WaitQuiet(e2e::Millis(50)))
      return 1;
  }
  const double perLineKey =
      static_cast<double>(s.BytesReceived() - before) / keys;

  // A key nothing takes changes nothing on screen.
  before = s.BytesReceived();
  for (int i = 0; i < keys; ++i)
    s.Key("F12");
  if (!s.WaitQuiet(e2e::Millis(200)))
    return 1;
  const double perIdleKey =
      static_cast<double>(s.BytesReceived() - before) / keys;

  s.Key("Alt+x");
  s.WaitForExit();
  std::printf("first screen:            %zu bytes\n", firstScreen);
  std::printf("key changing one line:   %.1f bytes per key\n", perLineKey);
  std::printf("key changing nothing:    %.1f bytes per key\n", perIdleKey);
  return 0;
}
