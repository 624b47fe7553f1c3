// Files that are not catalogs chosen as one: a directory, a FIFO without a
// writer, /dev/zero, a socket and a 2 GiB sparse file, named on the command
// line, lying beside a catalog as its map list, and chosen in the Open
// dialog. The program refuses them with their reason or reads them as an
// empty catalog at once (within the harness's usual deadlines), never
// waits on a FIFO, and its memory stays about what an ordinary catalog
// takes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/quirvane_session.h"
#include "support/temp_dir.h"

namespace {

using test::QuirvaneRun;
using test::Row;
using test::Rows;

const std::string kAlpha = Row("ALPHA", "TXT", "B07");

// Past this much more than an ordinary catalog takes, the program read a
// file into memory that it should have refused or streamed.
constexpr long kMaxExtraKiB = 4 * 1024;

// The most resident memory the process has had so far, in KiB; -1 when it
// cannot be read.
long PeakKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0)
      return std::stol(line.substr(6));
  }
  return -1;
}

// Makes a file of some kind at path, the sparse file as a link to the
// run's one; false when it could not be made. Why the program refuses it
// as a catalog, as the command line and the error box say it; none for
// the sparse file, which is a regular one.
struct Kind {
  const char* Name;
  std::function<bool(const std::string& path)> Make;
  const char* Why;
};

bool MakeDirectory(const std::string& path) {
  return mkdir(path.c_str(), 0700) == 0;
}
bool MakeFifo(const std::string& path) {
  return mkfifo(path.c_str(), 0600) == 0;
}
bool MakeZeroLink(const std::string& path) {
  return symlink("/dev/zero", path.c_str()) == 0;
}
bool MakeSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path)
    return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0)
    return false;
  const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address),
                          sizeof address) == 0;
  close(fd);  // the socket's name stays, with nobody listening
  return bound;
}
// The one sparse file of the run, made once before the tests.
std::string& SparseFile() {
  static std::string path;
  return path;
}
bool MakeSparseFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  if (fd < 0)
    return false;
  const bool made = ftruncate(fd, off_t{2} << 30) == 0;
  return close(fd) == 0 && made;
}
bool MakeSparse(const std::string& path) {
  return !SparseFile().empty() &&
         symlink(SparseFile().c_str(), path.c_str()) == 0;
}

const Kind kKinds[] = {
    {"a directory", MakeDirectory, "Is a directory"},
    {"a FIFO", MakeFifo, "Is a named pipe (FIFO)"},
    {"/dev/zero", MakeZeroLink, "Is a device"},
    {"a socket", MakeSocket, "Is a socket"},
    {"a 2 GiB sparse file", MakeSparse, nullptr},
};

// The sparse file holds NUL bytes only and no line end: one line, which
// the catalog reads as no row, and says so.
constexpr const char* kSparseTold = "1 line of NUL bytes only left out";

// The error box of a file chosen that is no catalog: its reason below its
// name.
void ExpectRefusedInABox(e2e::Session& s,
                         const std::string& path,
                         const char* why) {
  ASSERT_TRUE(s.WaitForText("Open error")) << s.Dump();
  const std::pair<int, int> name = test::Where(s, path);
  ASSERT_GE(name.first, 0) << s.Dump();
  EXPECT_GE(test::Where(s, why, name.first + 1).first, name.first + 1)
      << s.Dump();
  ASSERT_TRUE(s.Key("Enter"));
  ASSERT_TRUE(s.WaitForTextGone("Open error"));
}

// The list rows of the catalog window that fills the screen, as shown.
std::string ListRows(const e2e::Session& s) {
  std::string rows;
  for (int row = 2; row < s.Rows() - 3; ++row)
    rows += test::Cells(s, row, 1, s.Cols() - 2);
  return rows;
}

bool Blank(const std::string& text) {
  return text.find_first_not_of(' ') == std::string::npos;
}

// The peak memory of the program with one ordinary catalog and its map
// list open, to measure the others against.
long OrdinaryPeakKiB() {
  QuirvaneRun run;
  run.Write("PLAIN.QVN", Rows({kAlpha}));
  run.Write("PLAIN.MAP", Rows({"B07 Attic"}));
  auto s = run.Start({"PLAIN"});
  EXPECT_TRUE(s->WaitForText("B07 Attic"));
  const long peak = PeakKiB(s->Pid());
  test::Quit(*s);
  return peak;
}

class OddFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ordinary_ = OrdinaryPeakKiB();
    sparseDir_ = std::make_unique<TempDir>();
    SparseFile() = *sparseDir_ / "SPARSE.QVN";
    if (!MakeSparseFile(SparseFile()))
      SparseFile().clear();
  }
  static void TearDownTestSuite() {
    SparseFile().clear();
    sparseDir_.reset();
  }

  // Checks the memory of the running program, then leaves it.
  void ExpectSmallAndQuit(e2e::Session& s) {
    const long peak = PeakKiB(s.Pid());
    ASSERT_GT(peak, 0);
    EXPECT_LT(peak - ordinary_, kMaxExtraKiB)
        << "peak " << peak << " KiB, an ordinary catalog " << ordinary_;
    test::Quit(s);
  }

  static long ordinary_;
  static std::unique_ptr<TempDir> sparseDir_;
};

long OddFiles::ordinary_ = 0;
std::unique_ptr<TempDir> OddFiles::sparseDir_;

// What is no regular file is refused before the terminal is taken, with
// its reason. The sparse file reads as an empty catalog that says what it
// left out; an empty catalog is never saved, so F2 leaves it as it was.
TEST_F(OddFiles, NamedAsTheCatalogAreRefusedOrReadEmpty) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.Name);
    QuirvaneRun run;
    ASSERT_TRUE(kind.Make(run.Path("ODD.QVN")));
    if (kind.Why != nullptr) {
      std::string why = kind.Why;
      why[0] = static_cast<char>(std::tolower(why[0]));
      e2e::Session s({.Argv = {QUIRVANE_PATH, "ODD"},
                      .Env = {{"SETTING", run.Dir()}},
                      .WorkDir = run.Dir()});
      EXPECT_TRUE(s.WaitForText("quirvane: " + run.RealPath("ODD.QVN") +
                                ": " + why))
          << s.Dump();
      EXPECT_EQ(s.WaitForExit(), e2e::ExitStatus::Exited(2));
      EXPECT_FALSE(std::filesystem::exists(run.Path("QUIRVANE.SET")));
      continue;
    }
    struct stat before {};
    ASSERT_EQ(stat(run.Path("ODD.QVN").c_str(), &before), 0);
    auto s = run.Start({"ODD"});
    ASSERT_TRUE(s->WaitForText(kSparseTold)) << s->Dump();
    ASSERT_TRUE(s->Key("Enter"));
    ASSERT_TRUE(s->WaitForTextGone(kSparseTold));
    ASSERT_TRUE(s->WaitForText(run.RealPath("ODD.QVN")));
    ASSERT_TRUE(s->WaitQuiet(e2e::Millis(100)));
    EXPECT_TRUE(Blank(ListRows(*s))) << s->Dump();
    ASSERT_TRUE(s->Key("F2"));
    ASSERT_TRUE(s->WaitQuiet(e2e::Millis(200)));
    struct stat after {};
    ASSERT_EQ(stat(run.Path("ODD.QVN").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, before.st_size);
    ExpectSmallAndQuit(*s);
  }
}

TEST_F(OddFiles, AsTheMapListGiveNoDescriptions) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.Name);
    QuirvaneRun run;
    run.Write("ODD.QVN", Rows({kAlpha}));
    ASSERT_TRUE(kind.Make(run.Path("ODD.MAP")));
    auto s = run.Start({"ODD"});
    ASSERT_TRUE(s->WaitForText(kAlpha));
    ASSERT_TRUE(s->WaitForTextGone("Reading"));
    ASSERT_TRUE(s->WaitQuiet(e2e::Millis(100)));
    EXPECT_EQ(test::Cells(*s, 2, 1, 20), kAlpha + "    ") << s->Dump();
    EXPECT_TRUE(Blank(ListRows(*s).substr(s->Cols() - 2))) << s->Dump();
    ExpectSmallAndQuit(*s);
  }
}

// Chosen in the Open dialog, what is no regular file gives the error box
// with its reason and leaves the window without a name; the sparse file
// opens empty and says what it left out.
TEST_F(OddFiles, ChosenInTheOpenDialogAreRefusedOrReadEmpty) {
  for (const Kind& kind : kKinds) {
    // A directory named there is where the dialog goes, not a file.
    if (std::string(kind.Name) == "a directory")
      continue;
    SCOPED_TRACE(kind.Name);
    QuirvaneRun run;
    ASSERT_TRUE(kind.Make(run.Path("ODD.QVN")));
    auto s = run.Start();
    ASSERT_TRUE(s->Key("F3"));
    ASSERT_TRUE(s->WaitForText("Open File"));
    ASSERT_TRUE(s->Type("ODD.QVN"));
    ASSERT_TRUE(s->Key("Enter"));
    if (kind.Why != nullptr) {
      ExpectRefusedInABox(*s, run.RealPath("ODD.QVN"), kind.Why);
      ASSERT_TRUE(s->WaitQuiet(e2e::Millis(100)));
      EXPECT_EQ(test::Where(*s, "ODD.QVN").first, -1) << s->Dump();
    } else {
      ASSERT_TRUE(s->WaitForText(kSparseTold)) << s->Dump();
      ASSERT_TRUE(s->Key("Enter"));
      ASSERT_TRUE(s->WaitForText(run.RealPath("ODD.QVN")));
    }
    ASSERT_TRUE(s->WaitForTextGone("Reading"));
    ASSERT_TRUE(s->WaitQuiet(e2e::Millis(100)));
    EXPECT_TRUE(Blank(ListRows(*s))) << s->Dump();
    ExpectSmallAndQuit(*s);
  }
}

}  // namespace
