// The entry point: the command line and the files it names, what the
// program learns about itself, the stream registrations, the terminal, then
// the application's loop.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/add_files_command.h"
#include "app/catalog_app.h"
#include "app/command_line.h"
#include "app/find_command.h"
#include "app/program_info.h"
#include "platform/file_paths.h"
#include "tui/terminal/curses_terminal.h"
#include "tui/terminal/terminal_signals.h"
#include "tui/widgets/widget_streams.h"
#include "views/catalog_window.h"
#include "views/list_window.h"

namespace {

// Below this the menu bar, a window of the smallest size and the status
// line do not fit.
constexpr int kMinColumns = kMinWinSize.x;
constexpr int kMinLines = kMinWinSize.y + 2;

void RegisterCatalogTypes() {
  RegisterWidgetTypes();
  RegisterListWindows();
  RegisterCatalogWindow();
}

// The messages repeat names and TERM as they were given, so their control
// characters are quoted.
int Fail(int status, const std::string& message) {
  std::fprintf(stderr, "quirvane: %s\n", QuoteControlBytes(message).c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  FileSystem& files = SystemFiles();
  // Relative names, and the settings file while SETTING is unset, are
  // placed in the current directory. Help and the version need none.
  const std::string cwd = CurrentDirectory(files);
  const std::string noCwd = cwd.empty() ? ErrorText(errno) : std::string();
  const CommandLine line =
      ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), cwd);
  switch (line.What) {
    case CommandLine::Action::Help:
      std::fputs(UsageText().c_str(), stdout);
      return 0;
    case CommandLine::Action::Version:
      std::printf("Quirvane %s\n", std::string(kProgramVersion).c_str());
      return 0;
    case CommandLine::Action::Error:
    case CommandLine::Action::Run:
    case CommandLine::Action::AddFiles:
    case CommandLine::Action::Find:
    case CommandLine::Action::Csv:
      break;
  }
  if (cwd.empty())
    return Fail(1, "cannot find the current directory: " + noCwd);
  if (line.What == CommandLine::Action::Error)
    return Fail(2, line.Error + " (see quirvane --help)");
  if (line.What == CommandLine::Action::Find ||
      line.What == CommandLine::Action::Csv) {
    int writeError = 0;
    const CommandOutput output{
        [&writeError](std::string_view piece) {
          if (std::fwrite(piece.data(), 1, piece.size(), stdout) ==
              piece.size())
            return true;
          writeError = errno;
          return false;
        },
        [](const std::string& error) { Fail(1, error); }};
    const int status = line.What == CommandLine::Action::Find
                           ? RunFind(files, line, output)
                           : RunCsv(files, line, output);
    if (writeError == 0 && std::fflush(stdout) != 0)
      writeError = errno;
    if (writeError != 0)
      return Fail(1, "cannot write the output: " + ErrorText(writeError));
    return status;
  }
  if (const std::string refused = CheckCatalogFiles(files, line);
      !refused.empty())
    return Fail(2, refused);

  const ProgramInfo info =
      InitSettingsDir(ExecutablePath(), std::getenv("SETTING"), cwd, files);
  if (line.What == CommandLine::Action::AddFiles) {
    const AddFilesResult result = RunAddFiles(files, line, info.SettingsDir);
    std::fputs(result.Out.c_str(), stdout);
    if (!result.Error.empty())
      Fail(result.Status, result.Error);
    return result.Status;
  }
  RegisterCatalogTypes();

  // A file-size limit makes a write fail (and the save say so) instead of
  // killing the program; before the terminal takes over the signals.
  IgnoreFileSizeSignal();
  std::string whyNot;
  std::unique_ptr<Terminal> terminal =
      OpenCursesTerminal(TerminalOptionsFromEnvironment(), &whyNot);
  if (terminal == nullptr)
    return Fail(1, "cannot use this terminal: " + whyNot);
  const TPoint size = terminal->Size();
  if (size.x < kMinColumns || size.y < kMinLines) {
    terminal.reset();
    return Fail(1, "cannot use this terminal: the screen is " +
                       std::to_string(size.x) + "x" + std::to_string(size.y) +
                       ", at least " + std::to_string(kMinColumns) + "x" +
                       std::to_string(kMinLines) + " is needed");
  }
  {
    CatalogApp app(*terminal, info, files, line.Catalogs);
    // A crash still writes the modified catalogs' recovery copies.
    SetLastWords(&CatalogApp::LastWords);
    app.Run();
    // The windows the user left open come back at the next start.
    app.SaveDesktop();
    SetLastWords(nullptr);
  }
  return 0;
}
