// qvn-find-bench: times the search of rows by file name against grep.
//
//   qvn-find-bench [--runs N]
//
// Makes ten catalog files of 100,000 rows and one of 1,000,000 in a
// temporary directory, as the program saves them (sorted, each file name
// once), and reads the large one into a Catalog. Then times, as the median
// of N runs (9 by default; what a run found is let go of untimed), each
// pattern searched through the ten files
// (FindInCatalogFiles, on the processors it may run on), through the open
// catalog (FindInRows), and
// `LC_ALL=C grep -E -c` with the same search as a regular expression over
// the ten files and over the large one, as a child process whose output
// is read through a pipe (to /dev/null, grep would stop at the first
// match). Prints one line per measure, `NAME median-ms X`, then, as lines
// beginning with "#", the commands given to grep and the rows found and
// counted; the status is 1 when grep counted other rows.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/row_search.h"
#include "platform/file_system.h"
#include "synthetic_rows.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kSmallRows = 100'000;
constexpr int kSmallFiles = 10;
constexpr uint32_t kLargeRows = 1'000'000;

class CountingSink : public FailureSink {
 public:
  void Report(const FileFailure& failure) override {
    std::fprintf(stderr, "qvn-find-bench: %s: %s %s\n",
                 failure.FileName.c_str(), failure.Text.c_str(),
                 failure.Reason.c_str());
    ++Failures;
  }
  void Inform(const std::string&) override {}
  int Failures = 0;
};

// rows distinct rows drawn from seed, sorted, each ended by CR LF.
bool WriteCatalog(const std::string& path, uint32_t rows, uint64_t seed) {
  RowRandom random(seed);
  std::vector<uint64_t> keys(rows);
  {
    DistinctKeys distinct(rows);
    for (uint64_t& key : keys)
      key = distinct.Next(random);
  }
  std::sort(keys.begin(), keys.end());
  std::string bytes(static_cast<std::size_t>(rows) * (kRowWidth + 2), '\0');
  char* at = bytes.data();
  for (const uint64_t key : keys) {
    FormatRow(key, random.Below(kMapCodeCount), at);
    at[kRowWidth] = '\r';
    at[kRowWidth + 1] = '\n';
    at += kRowWidth + 2;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return false;
  const bool written =
      std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

// The median time of runs calls of work, in milliseconds.
// The median time of runs of work; before each, untimed, ready (when
// given) clears what the run before found.
double MedianMs(int runs,
                const std::function<void()>& work,
                const std::function<void()>& ready = {}) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    if (ready)
      ready();
    const Clock::time_point start = Clock::now();
    work();
    times.push_back(
        std::chrono::duration<double, std::milli>(Clock::now() - start)
            .count());
  }
  std::sort(times.begin(), times.end());
  return runs % 2 == 1 ? times[runs / 2]
                       : (times[runs / 2 - 1] + times[runs / 2]) / 2;
}

// Runs grep with args, its output (the count) into out; false when it
// could not be run.
bool RunGrep(const std::vector<std::string>& args, std::string& out) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0)
    return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  std::vector<std::string> argv = {"grep"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> argp;
  for (std::string& a : argv)
    argp.push_back(a.data());
  argp.push_back(nullptr);
  std::string locale = "LC_ALL=C";
  std::vector<char*> envp = {locale.data()};
  const char* path = std::getenv("PATH");
  std::string pathVar = std::string("PATH=") + (path ? path : "/usr/bin:/bin");
  envp.push_back(pathVar.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int spawned =
      posix_spawnp(&pid, "grep", &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  out.clear();
  char buffer[4096];
  ssize_t n = 0;
  while (spawned == 0 && (n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
    out.append(buffer, static_cast<std::size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) <= 1;
}

// The sum of the counts grep printed, one a line ("FILE:N" or "N").
long long GrepCount(const std::string& out) {
  long long total = 0;
  std::size_t from = 0;
  while (from < out.size()) {
    const std::size_t end = out.find('\n', from);
    const std::string line = out.substr(from, end - from);
    total += std::atoll(line.c_str() + (line.rfind(':') == std::string::npos
                                            ? 0
                                            : line.rfind(':') + 1));
    from = end == std::string::npos ? out.size() : end + 1;
  }
  return total;
}

void PrintMedian(const std::string& name, double ms) {
  std::printf("%s median-ms %.2f\n", name.c_str(), ms);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 9;
  if (argc == 3 && std::string_view(argv[1]) == "--runs") {
    const std::string_view text = argv[2];
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), runs);
    if (error != std::errc() || end != text.data() + text.size() || runs < 1)
      runs = 0;
  } else if (argc != 1) {
    runs = 0;
  }
  if (runs == 0) {
    std::fputs("usage: qvn-find-bench [--runs N]\n", stderr);
    return 2;
  }

  std::string dirPattern = TemporaryDirectory() + "/qvn-find-bench.XXXXXX";
  if (mkdtemp(dirPattern.data()) == nullptr) {
    std::perror("qvn-find-bench: mkdtemp");
    return 1;
  }
  const std::string dir = dirPattern;
  std::vector<std::string> small;
  for (int i = 0; i < kSmallFiles; ++i)
    small.push_back(dir + "/PART" + std::to_string(i) + ".QVN");
  const std::string large = dir + "/LARGE.QVN";
  bool made = WriteCatalog(large, kLargeRows, 99);
  for (int i = 0; i < kSmallFiles; ++i)
    made = made && WriteCatalog(small[static_cast<std::size_t>(i)], kSmallRows,
                                static_cast<uint64_t>(i + 1));
  CountingSink sink;
  const FileContext context{SystemFiles(), sink, {}};
  Catalog catalog;
  CatalogReadNotes notes;
  made = made && catalog.Read(large, context, notes);
  catalog.ReadMaps(context);
  if (!made) {
    std::fprintf(stderr, "qvn-find-bench: cannot make the catalogs in %s\n",
                 dir.c_str());
    std::filesystem::remove_all(dir);
    return 1;
  }

  // Each pattern, and the regular expression of the rows it finds in files
  // of rows as the program writes them.
  const struct {
    const char* Name;
    const char* Pattern;
    const char* Regex;
  } kSearches[] = {
      {"TXT", "*.TXT", "^.{9}[Tt][Xx][Tt] "},
      {"A", "A*", "^[Aa]"},
  };
  // What grep is given: the ten files, or the large one.
  const std::vector<std::string> grepFiles[] = {small, {large}};
  bool agree = true;
  std::string said;
  for (const auto& search : kSearches) {
    const RowPattern pattern{search.Pattern, ""};
    std::vector<FoundRow> found;
    long long counts[2] = {};
    const auto clear = [&] { found.clear(); };
    PrintMedian(std::string("files-") + search.Name,
                MedianMs(
                    runs,
                    [&] { FindInCatalogFiles(pattern, small, context, found); },
                    clear));
    counts[0] = static_cast<long long>(found.size());
    PrintMedian(std::string("rows-") + search.Name,
                MedianMs(
                    runs,
                    [&] {
                      FindInRows(pattern, large, catalog.Rows(),
                                 catalog.Maps(), found);
                    },
                    clear));
    counts[1] = static_cast<long long>(found.size());

    for (int which = 0; which < 2; ++which) {
      std::vector<std::string> args = {"-E", "-c", search.Regex};
      args.insert(args.end(), grepFiles[which].begin(), grepFiles[which].end());
      std::string out;
      bool ran = true;
      const double grep =
          MedianMs(runs, [&] { ran = ran && RunGrep(args, out); });
      if (!ran) {
        std::fputs("qvn-find-bench: grep could not be run\n", stderr);
        std::filesystem::remove_all(dir);
        return 1;
      }
      const std::string name =
          std::string(which == 0 ? "grep-files-" : "grep-rows-") + search.Name;
      PrintMedian(name, grep);
      agree = agree && GrepCount(out) == counts[which];
      said += "# " + name + ": LC_ALL=C grep -E -c '" + search.Regex + "' " +
              (which == 0 ? dir + "/PART*.QVN" : large) + " (" +
              std::to_string(counts[which]) + " rows found, grep counted " +
              std::to_string(GrepCount(out)) + ")\n";
    }
  }
  std::fputs(said.c_str(), stdout);
  if (!agree)
    std::fputs("qvn-find-bench: grep counted other rows than were found\n",
               stderr);
  std::filesystem::remove_all(dir);
  return sink.Failures == 0 && agree ? 0 : 1;
}
