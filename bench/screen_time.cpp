// qvn-screen-time: runs a full-screen program in a pseudo terminal until a
// text shows on its screen, then sends the keys that end it and waits for
// it to end, so that timing whole runs of this program times a program's
// way from start to its first painted screen (and out again).
//
//   qvn-screen-time [OPTION]... TEXT -- COMMAND [ARG]...
//
//   -k KEY            a key to send once TEXT shows (harness key names:
//                     Esc, Enter, Alt+x, ...); -k and -t are sent in order
//   -t TEXT           text to type once TEXT shows
//   -e NAME=VALUE     an environment variable for the program
//   -C DIR            the program's working directory
//   --fresh-setting   SETTING set to a new empty directory, removed after
//   --timeout MS      how long to wait for TEXT and for the end (60000)
//   --log FILE        also append the milliseconds to FILE, a line a run,
//                     for a caller that discards the output (hyperfine)
//   --then KEY TEXT2  once TEXT shows, press KEY at once and wait for TEXT2
//                     before the keys that end the program
//   --then-log FILE   append the milliseconds from KEY to TEXT2 to FILE
//
// Prints the milliseconds from the start to TEXT on screen (and from KEY
// to TEXT2). Exits 0 when
// TEXT showed and the program ended by itself with status 0, 1 otherwise.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e/harness.h"
#include "screen_catalog.h"

namespace {

struct Input {
  bool IsKey;
  std::string Text;
};

int Usage() {
  std::fputs(
      "usage: qvn-screen-time [-k KEY|-t TEXT|-e NAME=VALUE|-C DIR|"
      "--fresh-setting|--timeout MS|--log FILE]... TEXT -- COMMAND [ARG]...\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  e2e::SessionOptions options;
  std::vector<Input> quit;
  std::optional<std::string> text;
  bool freshSetting = false;
  std::string log;
  std::string thenKey;
  std::string thenText;
  std::string thenLog;
  e2e::Millis timeout(60000);
  int i = 1;
  for (; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--")
      break;
    const bool hasValue = i + 1 < argc;
    if (arg == "--fresh-setting") {
      freshSetting = true;
    } else if (arg == "-k" && hasValue) {
      quit.push_back({true, argv[++i]});
    } else if (arg == "-t" && hasValue) {
      quit.push_back({false, argv[++i]});
    } else if (arg == "--log" && hasValue) {
      log = argv[++i];
    } else if (arg == "--then" && i + 2 < argc) {
      thenKey = argv[++i];
      thenText = argv[++i];
    } else if (arg == "--then-log" && hasValue) {
      thenLog = argv[++i];
    } else if (arg == "-C" && hasValue) {
      options.WorkDir = argv[++i];
    } else if (arg == "--timeout" && hasValue) {
      timeout = e2e::Millis(std::atoi(argv[++i]));
    } else if (arg == "-e" && hasValue) {
      const std::string assignment = argv[++i];
      const std::size_t eq = assignment.find('=');
      if (eq == std::string::npos)
        return Usage();
      options.Env.emplace_back(assignment.substr(0, eq),
                               assignment.substr(eq + 1));
    } else if (!arg.starts_with("-") && !text) {
      text = std::string(arg);
    } else {
      return Usage();
    }
  }
  if (!text || i + 1 >= argc)
    return Usage();
  for (++i; i < argc; ++i)
    options.Argv.emplace_back(argv[i]);

  std::unique_ptr<bench::ScratchDir> setting;
  if (freshSetting) {
    setting = std::make_unique<bench::ScratchDir>();
    options.Env.emplace_back("SETTING", setting->Path());
  }

  const bench::Clock::time_point start = bench::Clock::now();
  e2e::Session s(std::move(options));
  if (!s.Started() || !s.WaitForText(*text, timeout))
    return 1;
  const double shown = bench::MillisBetween(start, bench::Clock::now());
  std::optional<double> answered;
  if (!thenKey.empty()) {
    const bench::Clock::time_point pressed = bench::Clock::now();
    if (!s.Key(thenKey) || !s.WaitForText(thenText, timeout))
      return 1;
    answered = bench::MillisBetween(pressed, bench::Clock::now());
  }
  for (const Input& input : quit) {
    if (!(input.IsKey ? s.Key(input.Text) : s.Type(input.Text)))
      return 1;
  }
  const std::optional<e2e::ExitStatus> status = s.WaitForExit(timeout);
  std::printf("%.3f ms to \"%s\"\n", shown, text->c_str());
  const auto append = [](const std::string& name, double ms) {
    if (std::FILE* f = std::fopen(name.c_str(), "a")) {
      std::fprintf(f, "%.3f\n", ms);
      std::fclose(f);
    }
  };
  if (!log.empty())
    append(log, shown);
  if (answered) {
    std::printf("%.3f ms from %s to \"%s\"\n", *answered, thenKey.c_str(),
                thenText.c_str());
    if (!thenLog.empty())
      append(thenLog, *answered);
  }
  return status && *status == e2e::ExitStatus::Exited(0) ? 0 : 1;
}
