// Catalogs that other tools wrote, or that are no catalogs at all, as a
// user meets them: the line ends of other systems, long lines, a Ctrl+Z,
// repeated names, NUL bytes and the start of an executable; what the
// information box says when such a file opens, the question before a save
// leaves something out, the question before Save as overwrites another
// file, one window for each catalog, and the map list beside a catalog in
// a dotted directory. The real program runs in a pseudo terminal; the
// files are read back byte for byte after each step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/quirvane_session.h"

namespace {

using e2e::Button;
using test::Cells;
using test::QuirvaneRun;
using test::Row;
using test::Rows;
using test::Where;
using test::WindowCorners;

const std::string kAlpha = Row("ALPHA", "TXT", "B07");
const std::string kBeta = Row("BETA", "TXT", "A02");
const std::string kMid = Row("MID", "TXT", "C12");
const std::string kZeta = Row("ZETA", "TXT", "A01");

// The first line of the catalog window's list, and the lines it has on an
// 80 x 25 screen.
constexpr int kFirstListRow = 2;
constexpr int kListRows = 21;

// The title of the catalog window of path: between "<" and ">" while
// modified.
std::string Title(const std::string& path, bool modified) {
  return modified ? " <" + path + "> " : " " + path + " ";
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos)
    return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A message box as drawn: its lines of text from below the title down to
// the row of its buttons, trimmed, with the blank lines at either end left
// out, and the text of that row. Every line must stand in the middle of
// the box.
struct Box {
  std::vector<std::string> Lines;
  std::string Buttons;
};

Box ReadBox(e2e::Session& s, const std::string& title) {
  Box box;
  const int top = Where(s, " " + title + " ").first;
  if (top < 0) {
    ADD_FAILURE() << "no box titled " << title << "\n" << s.Dump();
    return box;
  }
  const int left = e2e::ColumnOf(s.RowText(top), "╔");
  const int right = e2e::ColumnOf(s.RowText(top), "╗");
  if (left < 0 || right <= left) {
    ADD_FAILURE() << "no frame around " << title << "\n" << s.Dump();
    return box;
  }
  for (int row = top + 1; row < s.Rows(); ++row) {
    const std::string inner = Cells(s, row, left + 1, right - left - 1);
    if (inner.find("▄") != std::string::npos) {
      box.Buttons = Trimmed(inner);
      break;
    }
    const std::string line = Trimmed(inner);
    if (!line.empty()) {
      const int before = static_cast<int>(inner.find_first_not_of(' '));
      const int after =
          static_cast<int>(inner.size() - 1 - inner.find_last_not_of(' '));
      EXPECT_LE(std::abs(before - after), 1)
          << "centred: \"" << line << "\"\n"
          << s.Dump();
    }
    box.Lines.push_back(line);
  }
  while (!box.Lines.empty() && box.Lines.back().empty())
    box.Lines.pop_back();
  while (!box.Lines.empty() && box.Lines.front().empty())
    box.Lines.erase(box.Lines.begin());
  return box;
}

bool HasButton(const Box& box, const char* label) {
  return e2e::ColumnOf(box.Buttons, label) >= 0;
}

// Waits until the program has handled every key sent so far: the File
// menu opens only once no box is waiting for an answer. Fails, with the
// screen, when one is.
void Settle(e2e::Session& s) {
  ASSERT_TRUE(s.Key("Alt+f"));
  ASSERT_TRUE(s.WaitForText("Save as...")) << "a box is waiting";
  ASSERT_TRUE(s.Key("Esc"));
  ASSERT_TRUE(s.WaitForTextGone("Save as..."));
}

// The first 16 columns of the window's list lines from the top, as many as
// rows has (or as fit), and a blank line after them when they all fit.
void ExpectListTop(e2e::Session& s, const std::vector<std::string>& rows) {
  ASSERT_TRUE(s.WaitQuiet(e2e::Millis(100)));
  const int shown = std::min(static_cast<int>(rows.size()), kListRows);
  for (int i = 0; i < shown; ++i) {
    EXPECT_EQ(Cells(s, kFirstListRow + i, 1, 16), rows[i])
        << "list line " << i << "\n"
        << s.Dump();
  }
  if (shown < kListRows) {
    EXPECT_EQ(Cells(s, kFirstListRow + shown, 1, 16), std::string(16, ' '))
        << s.Dump();
  }
}

// Opens the Save File dialog through File/Save as and saves under name.
void SaveAs(e2e::Session& s, const std::string& name) {
  ASSERT_TRUE(s.Key("Alt+f"));
  ASSERT_TRUE(s.WaitForText("Save as..."));
  s.Key("a");
  ASSERT_TRUE(s.WaitForText(" Save File "));
  s.Type(name);
  s.Key("Enter");
  ASSERT_TRUE(s.WaitForTextGone(" Save File "));
}

void AddRow(e2e::Session& s, const std::string& file, const std::string& map) {
  ASSERT_TRUE(s.Key("Ins"));
  ASSERT_TRUE(s.WaitForText(" Add "));
  s.Type(file);
  s.Key("Tab");
  s.Type(map);
  s.Key("Enter");
  ASSERT_TRUE(s.WaitForTextGone(" Add "));
}

bool IsNotInRowFormSentence(const std::string& sentence) {
  const std::string tail = "not in row form";
  return sentence.size() >= tail.size() &&
         sentence.compare(sentence.size() - tail.size(), tail.size(), tail) ==
             0;
}

// A file opened as the catalog, and what the program makes of it.
struct ForeignFile {
  std::string Name;
  std::string Bytes;
  // The sentences of the information box, in order; none: no box.
  std::vector<std::string> Told;
  // The rows the window lists from the top, their first 16 columns as
  // shown; none: not looked at.
  std::vector<std::string> Shown;
  // The file after the first save has gone through.
  std::string Saved;
};

void PrintTo(const ForeignFile& file, std::ostream* out) {
  *out << file.Name;
}

// Opens the file as CAT.QVN from the command line: the box, the rows, and
// then F2, which asks first when the read left something out. No keeps
// the file as it was; Yes saves; a later F2 does not ask again.
void OpenAndSave(const ForeignFile& file) {
  QuirvaneRun run;
  run.Write("CAT.QVN", file.Bytes);
  const std::string path = run.RealPath("CAT.QVN");
  auto s = run.Start({"CAT"});
  if (!file.Told.empty()) {
    ASSERT_TRUE(s->WaitForText(" Information ")) << "the box";
    const Box box = ReadBox(*s, "Information");
    std::vector<std::string> lines = {path, ""};
    lines.insert(lines.end(), file.Told.begin(), file.Told.end());
    EXPECT_EQ(box.Lines, lines) << s->Dump();
    EXPECT_TRUE(HasButton(box, "OK")) << s->Dump();
    s->Key("Enter");
    ASSERT_TRUE(s->WaitForTextGone(" Information "));
  }
  ASSERT_TRUE(s->WaitForTextOnRow(1, Title(path, false)));
  Settle(*s);
  if (!file.Shown.empty())
    ExpectListTop(*s, file.Shown);

  std::vector<std::string> leftOut;
  for (const std::string& sentence : file.Told) {
    if (!IsNotInRowFormSentence(sentence))
      leftOut.push_back(sentence);
  }
  s->Key("F2");
  if (!leftOut.empty()) {
    ASSERT_TRUE(s->WaitForText(" Confirm ")) << "the question";
    const Box box = ReadBox(*s, "Confirm");
    std::vector<std::string> lines = {"Saving over", path,
                                      "leaves out what was not read as rows:",
                                      ""};
    lines.insert(lines.end(), leftOut.begin(), leftOut.end());
    lines.insert(lines.end(), {"", "Save it?"});
    EXPECT_EQ(box.Lines, lines) << s->Dump();
    EXPECT_TRUE(HasButton(box, "Yes")) << s->Dump();
    EXPECT_TRUE(HasButton(box, "No")) << s->Dump();
    EXPECT_FALSE(HasButton(box, "Cancel")) << s->Dump();
    s->Key("n");
    ASSERT_TRUE(s->WaitForTextGone(" Confirm "));
    Settle(*s);
    EXPECT_EQ(run.Read("CAT.QVN"), file.Bytes) << "No keeps the file";
    EXPECT_TRUE(s->WaitForTextOnRow(1, Title(path, false)));

    s->Key("F2");
    ASSERT_TRUE(s->WaitForText(" Confirm "));
    s->Key("y");
    ASSERT_TRUE(s->WaitForTextGone(" Confirm "));
  }
  Settle(*s);
  EXPECT_EQ(run.Read("CAT.QVN"), file.Saved);
  EXPECT_TRUE(s->WaitForTextOnRow(1, Title(path, false)));
  if (!file.Shown.empty())
    ExpectListTop(*s, file.Shown);

  // Saved once, the window has nothing left to ask about.
  s->Key("F2");
  Settle(*s);
  EXPECT_EQ(run.Read("CAT.QVN"), file.Saved);
  test::Quit(*s);
}

// Rows F0000 to F(count - 1), each with the line end given by ends in
// turn, in descending order: a file of some size, out of order, whose
// lines end in every way and lie across any piece a read may take.
std::string ManyRowsDescending(int count) {
  const char* const ends[] = {"\r\n", "\n", "\r", "\n\r\n"};
  std::string bytes;
  for (int i = count - 1; i >= 0; --i) {
    char name[8];
    std::snprintf(name, sizeof name, "F%04d", i);
    bytes += Row(name, "TXT", "A01") + ends[i % 4];
  }
  return bytes;
}

std::vector<std::string> ManyRowsAscending(int count) {
  std::vector<std::string> rows;
  for (int i = 0; i < count; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "F%04d", i);
    rows.push_back(Row(name, "TXT", "A01"));
  }
  return rows;
}

std::string RowsOf(const std::vector<std::string>& rows) {
  std::string bytes;
  for (const std::string& row : rows)
    bytes += row + "\r\n";
  return bytes;
}

const std::string kX300(300, 'X');
const std::string kX255(255, 'X');
const std::string kNulRow("MID\0     TXT C12", 16);
constexpr int kMany = 6000;

std::vector<ForeignFile> AllForeignFiles() {
  const std::vector<std::string> sorted = {kAlpha, kBeta, kMid, kZeta};
  const std::string sortedBytes = Rows({kAlpha, kBeta, kMid, kZeta});
  return {
      // Whole files of rows, however their lines end: no box, and F2
      // writes the rows in file-name order with CR LF.
      {"LfEnds", kZeta + "\n" + kAlpha + "\n" + kMid + "\n" + kBeta + "\n",
       {}, sorted, sortedBytes},
      {"CrEnds", kZeta + "\r" + kAlpha + "\r" + kMid + "\r" + kBeta, {},
       sorted, sortedBytes},
      {"CrLfEnds", Rows({kZeta, kAlpha, kMid, kBeta}), {}, sorted,
       sortedBytes},
      // LF CR is two line ends with an empty line between.
      {"MixedEnds",
       kZeta + "\n\r" + kAlpha + "\r\n" + kMid + "\r" + kBeta + "\n", {},
       sorted, sortedBytes},
      {"EmptyLines", "\r\n\n" + kZeta + "\n\n\r\r" + kAlpha + "\r\n\r\n", {},
       {kAlpha, kZeta}, Rows({kAlpha, kZeta})},
      {"LowerCaseRows", "zeta     txt a01\nalpha    txt b07\n", {},
       {"alpha    txt b07", "zeta     txt a01"},
       Rows({"alpha    txt b07", "zeta     txt a01"})},
      {"CtrlZAsTheLastByte", Rows({kZeta, kAlpha}) + "\x1a", {},
       {kAlpha, kZeta}, Rows({kAlpha, kZeta})},
      {"ManyRowsOutOfOrder", ManyRowsDescending(kMany), {},
       ManyRowsAscending(kListRows), RowsOf(ManyRowsAscending(kMany))},

      // What a read leaves out is told, and asked about before a save.
      {"ALineCut",
       kZeta + "\r\n" + kX300 + "\r\n",
       {"1 line was cut to 255 characters", "1 line is not in row form"},
       {std::string(16, 'X'), kZeta},
       kX255 + "\r\n" + kZeta + "\r\n"},
      {"TextAfterCtrlZ",
       Rows({kZeta, kAlpha}) + "\x1a" + Rows({kMid, kBeta}),
       {"the text after a Ctrl+Z was ignored"},
       {kAlpha, kZeta},
       Rows({kAlpha, kZeta})},
      {"RepeatedNames",
       Rows({kZeta, kAlpha, Row("ZETA", "TXT", "C12"), kAlpha,
             Row("ALPHA", "TXT", "A01")}),
       {"3 repeated file names were dropped"},
       {kAlpha, kZeta},
       Rows({kAlpha, kZeta})},
      {"NulBytes",
       kAlpha + "\r\n" + std::string(10, '\0') + "\r\n" + kNulRow + "\r\n" +
           std::string(3, '\0'),
       {"2 lines of NUL bytes only left out", "1 line is not in row form"},
       {kAlpha, "MID      TXT C12"},
       kAlpha + "\r\n" + kNulRow + "\r\n"},
      // All at once, told in their order.
      {"EverythingAtOnce",
       kZeta + "\n" + Row("ZETA", "TXT", "B07") + "\n" + std::string(400, 'Y') +
           "\n" + kX300 + "\r\nodd\r" + std::string(5, '\0') + "\r\n" +
           "\x1a" + kAlpha + "\r\n",
       {"1 repeated file name was dropped",
        "2 lines were cut to 255 characters",
        "the text after a Ctrl+Z was ignored",
        "1 line of NUL bytes only left out", "3 lines are not in row form"},
       {std::string(16, 'X'), std::string(16, 'Y'), kZeta,
        "odd             "},
       kX255 + "\r\n" + std::string(255, 'Y') + "\r\n" + kZeta + "\r\nodd\r\n"},

      // Lines kept that are not rows are told but leave nothing out: F2
      // saves them without a question.
      {"LinesNotInRowForm",
       Rows({"SHORT    TXT A0", "LONGER   TXT A012", "NOBLANK9XTXT A01",
             "NOBLANK  TXTXA01", "TAB\t     TXT A01", "DEL\x7f     TXT A01",
             kAlpha}),
       {"6 lines are not in row form"},
       {kAlpha, "DEL⌂     TXT A01", "LONGER   TXT A01", "NOBLANK  TXTXA01",
        "NOBLANK9XTXT A01", "SHORT    TXT A0 ", "TAB○     TXT A01"},
       Rows({kAlpha, "DEL\x7f     TXT A01", "LONGER   TXT A012",
             "NOBLANK  TXTXA01", "NOBLANK9XTXT A01", "SHORT    TXT A0",
             "TAB\t     TXT A01"})},
  };
}

class ForeignFiles : public ::testing::TestWithParam<ForeignFile> {};

TEST_P(ForeignFiles, AreToldAboutAndSavedAsRows) {
  OpenAndSave(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Files,
    ForeignFiles,
    ::testing::ValuesIn(AllForeignFiles()),
    [](const ::testing::TestParamInfo<ForeignFile>& info) {
      return info.param.Name;
    });

// What a read of bytes keeps and tells, by the rules of the catalog
// format: a line ends at CR LF, CR or LF, and nothing after the first
// Ctrl+Z is read; empty lines and lines of NUL bytes only are skipped,
// longer lines cut to 255 characters, and of equal file-name fields
// (the first 12 columns) the first kept. For a file no test wrote.
struct Reading {
  std::vector<std::string> Rows;  // In file-name order.
  std::vector<std::string> Told;
};

Reading ReadByTheRules(const std::string& bytes) {
  const size_t ctrlZ = bytes.find('\x1a');
  const std::string text = bytes.substr(0, ctrlZ);
  int repeats = 0, cut = 0, nulOnly = 0, notRows = 0;
  std::vector<std::string> kept;
  auto take = [&](std::string line) {
    if (line.empty())
      return;
    if (line.find_first_not_of('\0') == std::string::npos) {
      ++nulOnly;
      return;
    }
    if (line.size() > 255) {
      line.resize(255);
      ++cut;
    }
    for (const std::string& row : kept) {
      if (row.substr(0, 12) == line.substr(0, 12)) {
        ++repeats;
        return;
      }
    }
    kept.push_back(line);
  };
  size_t from = 0;
  while (from < text.size()) {
    const size_t end = text.find_first_of("\r\n", from);
    if (end == std::string::npos) {
      take(text.substr(from));
      break;
    }
    take(text.substr(from, end - from));
    from = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  for (const std::string& row : kept) {
    const bool rowForm =
        row.size() == 16 && row[8] == ' ' && row[12] == ' ' &&
        std::none_of(row.begin(), row.end(), [](char c) {
          return static_cast<unsigned char>(c) < 0x20 || c == '\x7f';
        });
    notRows += rowForm ? 0 : 1;
  }
  std::stable_sort(kept.begin(), kept.end(),
                   [](const std::string& a, const std::string& b) {
                     return a.substr(0, 12) < b.substr(0, 12);
                   });
  Reading reading{kept, {}};
  auto count = [](int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  if (repeats > 0)
    reading.Told.push_back(count(repeats, "repeated file name was dropped",
                                 "repeated file names were dropped"));
  if (cut > 0)
    reading.Told.push_back(count(cut, "line was cut to 255 characters",
                                 "lines were cut to 255 characters"));
  if (ctrlZ != std::string::npos && ctrlZ + 1 < bytes.size())
    reading.Told.push_back("the text after a Ctrl+Z was ignored");
  if (nulOnly > 0)
    reading.Told.push_back(count(nulOnly, "line of NUL bytes only left out",
                                 "lines of NUL bytes only left out"));
  if (notRows > 0)
    reading.Told.push_back(count(notRows, "line is not in row form",
                                 "lines are not in row form"));
  return reading;
}

// The first 20 KiB of the program's own executable opened as a catalog:
// told, asked about, and saved as the lines it was read as.
TEST(AnExecutable, IsToldAboutAndSavedAsTheLinesItWasReadAs) {
  std::ifstream in(QUIRVANE_PATH, std::ios::binary);
  std::string bytes(20480, '\0');
  ASSERT_TRUE(in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())));
  const Reading reading = ReadByTheRules(bytes);
  ASSERT_FALSE(reading.Told.empty());
  OpenAndSave({"executable", bytes, reading.Told, {}, RowsOf(reading.Rows)});
}

// A save over a file whose read left something out asks first, whichever
// way the save comes: F2, Save all, or the Yes of "Save changes?". No
// keeps the file and the changes; once saved, the window asks no more.
TEST(SavingOverWhatWasLeftOut, AsksFirstWhicheverWayTheSaveComes) {
  const struct {
    const char* What;
    std::function<void(e2e::Session&)> Save;
    bool Quits;
  } kRoutes[] = {
      {"F2", [](e2e::Session& s) { s.Key("F2"); }, false},
      {"Save all",
       [](e2e::Session& s) {
         s.Key("Alt+f");
         ASSERT_TRUE(s.WaitForText("Save all"));
         s.Key("l");
       },
       false},
      {"Save changes? Yes",
       [](e2e::Session& s) {
         s.Key("Alt+x");
         ASSERT_TRUE(s.WaitForText("Save changes?"));
         s.Key("y");
       },
       true},
  };
  const std::string bytes = Rows({kZeta, kAlpha, kZeta});
  for (const auto& route : kRoutes) {
    SCOPED_TRACE(route.What);
    QuirvaneRun run;
    run.Write("CAT.QVN", bytes);
    const std::string path = run.RealPath("CAT.QVN");
    // Read through the Open File dialog, which tells the same.
    auto s = run.Start();
    s->Key("F3");
    ASSERT_TRUE(s->WaitForText(" Open File "));
    s->Type("CAT");
    s->Key("Enter");
    ASSERT_TRUE(s->WaitForText(" Information "));
    EXPECT_EQ(ReadBox(*s, "Information").Lines,
              (std::vector<std::string>{path, "",
                                        "1 repeated file name was dropped"}))
        << s->Dump();
    s->Key("Enter");
    ASSERT_TRUE(s->WaitForTextOnRow(1, Title(path, false)));
    AddRow(*s, "mid.txt", "c12");
    ASSERT_TRUE(s->WaitForTextOnRow(1, Title(path, true)));

    route.Save(*s);
    ASSERT_TRUE(s->WaitForText(" Confirm "));
    EXPECT_NE(Where(*s, "1 repeated file name was dropped").first, -1)
        << s->Dump();
    s->Key("n");
    ASSERT_TRUE(s->WaitForTextGone(" Confirm "));
    Settle(*s);
    EXPECT_EQ(run.Read("CAT.QVN"), bytes);
    EXPECT_TRUE(s->WaitForTextOnRow(1, Title(path, true)));
    ExpectListTop(*s, {kAlpha, kMid, kZeta});

    route.Save(*s);
    ASSERT_TRUE(s->WaitForText(" Confirm "));
    s->Key("y");
    if (route.Quits) {
      EXPECT_EQ(s->WaitForExit(), e2e::ExitStatus::Exited(0));
      EXPECT_EQ(run.Read("CAT.QVN"), Rows({kAlpha, kMid, kZeta}));
      continue;
    }
    ASSERT_TRUE(s->WaitForTextGone(" Confirm "));
    EXPECT_TRUE(s->WaitForTextOnRow(1, Title(path, false)));
    EXPECT_EQ(run.Read("CAT.QVN"), Rows({kAlpha, kMid, kZeta}));
    AddRow(*s, "beta.txt", "a02");
    route.Save(*s);
    Settle(*s);
    EXPECT_EQ(run.Read("CAT.QVN"), Rows({kAlpha, kBeta, kMid, kZeta}));
    test::Quit(*s);
  }
}

// The "already exists" question of Save as, with the file's full path.
void ExpectOverwriteQuestion(e2e::Session& s, const std::string& path) {
  ASSERT_TRUE(s.WaitForText(" Confirm "));
  const Box box = ReadBox(s, "Confirm");
  EXPECT_EQ(box.Lines, (std::vector<std::string>{"The file already exists.",
                                                 "Overwrite it?", "", path}))
      << s.Dump();
  EXPECT_TRUE(HasButton(box, "Yes")) << s.Dump();
  EXPECT_TRUE(HasButton(box, "No")) << s.Dump();
}

// Save as onto another file that exists asks: No leaves that file and the
// window as they were, Yes overwrites it and the window takes its name.
// Onto the window's own file, or a new one, it does not ask.
TEST(SaveAs, OntoAnotherFileThatExistsAsksFirst) {
  QuirvaneRun run;
  const std::string other = "written by another tool\n\x1a";
  run.Write("CAT.QVN", Rows({kZeta}));
  run.Write("OTHER.QVN", other);
  const std::string cat = run.RealPath("CAT.QVN");
  const std::string otherPath = run.RealPath("OTHER.QVN");
  auto s = run.Start({"CAT"});
  ASSERT_TRUE(s->WaitForTextOnRow(1, Title(cat, false)));
  AddRow(*s, "mid.txt", "c12");
  ASSERT_TRUE(s->WaitForTextOnRow(1, Title(cat, true)));

  SaveAs(*s, "OTHER");
  ExpectOverwriteQuestion(*s, otherPath);
  s->Key("n");
  ASSERT_TRUE(s->WaitForTextGone(" Confirm "));
  Settle(*s);
  EXPECT_EQ(run.Read("OTHER.QVN"), other);
  EXPECT_EQ(run.Read("CAT.QVN"), Rows({kZeta}));
  EXPECT_TRUE(s->WaitForTextOnRow(1, Title(cat, true)));
  ExpectListTop(*s, {kMid, kZeta});

  SaveAs(*s, "OTHER");
  ExpectOverwriteQuestion(*s, otherPath);
  s->Key("y");
  ASSERT_TRUE(s->WaitForTextGone(" Confirm "));
  EXPECT_TRUE(s->WaitForTextOnRow(1, Title(otherPath, false)));
  Settle(*s);
  EXPECT_EQ(run.Read("OTHER.QVN"), Rows({kMid, kZeta}));
  EXPECT_EQ(run.Read("CAT.QVN"), Rows({kZeta}));

  // Its own file now, and then a file that is not there yet.
  AddRow(*s, "alpha.txt", "b07");
  SaveAs(*s, "OTHER");
  Settle(*s);
  EXPECT_EQ(run.Read("OTHER.QVN"), Rows({kAlpha, kMid, kZeta}));
  SaveAs(*s, "NEW");
  Settle(*s);
  EXPECT_TRUE(s->WaitForTextOnRow(1, Title(run.RealPath("NEW.QVN"), false)));
  EXPECT_EQ(run.Read("NEW.QVN"), Rows({kAlpha, kMid, kZeta}));
  test::Quit(*s);
}

// The same when the other file is the one another window shows.
TEST(SaveAs, OntoTheFileAnotherWindowShowsAsksFirst) {
  QuirvaneRun run;
  run.Write("A.QVN", Rows({kAlpha}));
  run.Write("B.QVN", Rows({kBeta}));
  const std::string a = run.RealPath("A.QVN");
  const std::string b = run.RealPath("B.QVN");
  auto s = run.Start({"A", "B"});
  ASSERT_TRUE(s->WaitForText(Title(b, false)));
  s->Key("F6");
  ASSERT_TRUE(s->WaitForTextOnRow(1, Title(a, false)));
  ASSERT_TRUE(s->WaitForTextOnRow(kFirstListRow, kAlpha));

  SaveAs(*s, "B");
  ExpectOverwriteQuestion(*s, b);
  s->Key("n");
  ASSERT_TRUE(s->WaitForTextGone(" Confirm "));
  Settle(*s);
  EXPECT_EQ(run.Read("B.QVN"), Rows({kBeta}));
  EXPECT_EQ(run.Read("A.QVN"), Rows({kAlpha}));
  EXPECT_TRUE(s->WaitForTextOnRow(1, Title(a, false)));
  ExpectListTop(*s, {kAlpha});

  SaveAs(*s, "B");
  ExpectOverwriteQuestion(*s, b);
  s->Key("y");
  ASSERT_TRUE(s->WaitForTextGone(" Confirm "));
  EXPECT_TRUE(s->WaitForTextOnRow(1, Title(b, false)));
  Settle(*s);
  EXPECT_EQ(run.Read("B.QVN"), Rows({kAlpha}));
  EXPECT_EQ(run.Read("A.QVN"), Rows({kAlpha}));
  ExpectListTop(*s, {kAlpha});
  test::Quit(*s);
}

// The windows on the desktop, counted once Window/Tile has laid them all
// side by side; this moves them.
size_t TiledWindowCount(e2e::Session& s) {
  EXPECT_TRUE(s.Key("Alt+w"));
  EXPECT_TRUE(s.WaitForText("Tile"));
  s.Key("t");
  EXPECT_TRUE(s.WaitForTextGone("Close all"));
  EXPECT_TRUE(s.WaitQuiet(e2e::Millis(200)));
  return WindowCorners(s).size();
}

class OneWindowPerCatalog : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"A", "B"})
      run_.Write(std::string(name) + ".QVN",
                 Rows({Row(name, "TXT", "A01")}));
  }
  std::string Path(const char* name) const {
    return run_.RealPath(std::string(name) + ".QVN");
  }
  // The window in front: its frame drawn double from corner, its title.
  void ExpectInFront(e2e::Session& s,
                     std::pair<int, int> corner,
                     const char* name) {
    ASSERT_TRUE(s.WaitForText(Title(Path(name), false)));
    ASSERT_TRUE(s.WaitQuiet(e2e::Millis(100)));
    EXPECT_EQ(s.CellAt(corner.first, corner.second).Text, "╔") << s.Dump();
    EXPECT_NE(s.RowText(corner.first).find(Title(Path(name), false)),
              std::string::npos)
        << s.Dump();
    EXPECT_NE(s.RowText(corner.first + 1).find(Row(name, "TXT", "A01")),
              std::string::npos)
        << s.Dump();
  }

  QuirvaneRun run_;
};

// A catalog named twice opens once; named again later it comes to the
// front in its window.
TEST_F(OneWindowPerCatalog, NamedTwiceOnTheCommandLine) {
  {
    auto s = run_.Start({"A", "A"});
    ExpectInFront(*s, {1, 0}, "A");
    EXPECT_EQ(WindowCorners(*s).size(), 1u) << s->Dump();
    EXPECT_EQ(TiledWindowCount(*s), 1u) << s->Dump();
    test::Quit(*s);
  }
  std::filesystem::remove(run_.Path("QUIRVANE.SET"));
  auto s = run_.Start({"A", "B", "A"});
  ExpectInFront(*s, {1, 0}, "A");
  s->Key("F6");
  ExpectInFront(*s, {2, 1}, "B");
  EXPECT_EQ(TiledWindowCount(*s), 2u) << s->Dump();
  test::Quit(*s);
}

// Drags with the left button from one cell to another.
void Drag(e2e::Session& s, int row, int col, int toRow, int toCol) {
  ASSERT_TRUE(s.MousePress(Button::kLeft, row, col));
  ASSERT_TRUE(s.MouseDrag(Button::kLeft, (row + toRow) / 2, (col + toCol) / 2));
  ASSERT_TRUE(s.MouseDrag(Button::kLeft, toRow, toCol));
  ASSERT_TRUE(s.MouseRelease(Button::kLeft, toRow, toCol));
  ASSERT_TRUE(s.WaitQuiet(e2e::Millis(100)));
}

// A catalog the restored desktop shows already is brought to the front in
// its window, which keeps its place and size; a new name opens one step
// further than the restored windows, in front of them.
TEST_F(OneWindowPerCatalog, NamedWhileTheRestoredDesktopShowsIt) {
  {
    auto s = run_.Start({"A"});
    ASSERT_TRUE(s->WaitForTextOnRow(1, Title(Path("A"), false)));
    // Made 41 x 12 and moved to row 5, column 10.
    Drag(*s, 23, 79, 12, 40);
    Drag(*s, 1, 20, 5, 30);
    ASSERT_EQ(WindowCorners(*s), (std::vector<std::pair<int, int>>{{5, 10}}))
        << s->Dump();
    test::Quit(*s);
  }
  {
    auto s = run_.Start({"A", "B"});
    ExpectInFront(*s, {2, 1}, "B");
    s->Key("F6");
    ExpectInFront(*s, {5, 10}, "A");
    EXPECT_EQ(s->CellAt(16, 50).Text, "┘") << s->Dump();
    EXPECT_EQ(WindowCorners(*s),
              (std::vector<std::pair<int, int>>{{2, 1}, {5, 10}}))
        << s->Dump();
    s->Key("F6");
    ExpectInFront(*s, {2, 1}, "B");
    test::Quit(*s);
  }
  // Both restored now: naming them changes only which is in front.
  auto s = run_.Start({"B", "A"});
  ExpectInFront(*s, {5, 10}, "A");
  EXPECT_EQ(WindowCorners(*s),
            (std::vector<std::pair<int, int>>{{2, 1}, {5, 10}}))
      << s->Dump();
  EXPECT_EQ(TiledWindowCount(*s), 2u) << s->Dump();
  test::Quit(*s);
}

// Opening, from one window, the catalog another window shows brings that
// window to the front; the window it was asked from keeps its own.
TEST_F(OneWindowPerCatalog, OpenedWhereAnotherWindowShowsIt) {
  const struct {
    const char* What;
    std::function<void(e2e::Session&)> Open;
  } kOpeners[] = {
      {"F3", [](e2e::Session& s) { s.Key("F3"); }},
      {"File/Open",
       [](e2e::Session& s) {
         s.Key("Alt+f");
         ASSERT_TRUE(s.WaitForText("Open..."));
         s.Key("o");
       }},
  };
  for (const auto& opener : kOpeners) {
    SCOPED_TRACE(opener.What);
    std::filesystem::remove(run_.Path("QUIRVANE.SET"));
    auto s = run_.Start({"A", "B"});
    ExpectInFront(*s, {2, 1}, "B");
    opener.Open(*s);
    ASSERT_TRUE(s->WaitForText(" Open File "));
    s->Type("A");
    s->Key("Enter");
    ASSERT_TRUE(s->WaitForTextGone(" Open File "));
    ExpectInFront(*s, {1, 0}, "A");
    s->Key("F6");
    ExpectInFront(*s, {2, 1}, "B");
    EXPECT_EQ(TiledWindowCount(*s), 2u) << s->Dump();
    test::Quit(*s);
  }
}

// The map list is the catalog's file name up to the first full stop of
// the file's own name, plus .MAP, in the catalog's directory: full stops
// in the directories on the way do not count, nor a second one in the
// name.
TEST(MapList, BesideACatalogInADottedDirectory) {
  const struct {
    std::string Catalog, Map;
    std::vector<std::string> Decoys;  // Maps a wrong reading would take.
  } kCases[] = {
      {"v1.0/CAT.QVN", "v1.0/CAT.MAP", {"v1.MAP", "v1.0/CAT.0.MAP"}},
      {".local/share/CAT.QVN", ".local/share/CAT.MAP", {".MAP"}},
      {"v1.0/CAT.OLD.QVN", "v1.0/CAT.MAP", {"v1.0/CAT.OLD.MAP", "v1.MAP"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Catalog);
    QuirvaneRun run;
    std::filesystem::create_directories(
        std::filesystem::path(run.Path(c.Catalog)).parent_path());
    run.Write(c.Catalog, Rows({Row("NOTES", "TXT", "B07")}));
    run.Write(c.Map, "A01 Attic\r\nB07 Harbour\r\n");
    for (const std::string& decoy : c.Decoys)
      run.Write(decoy, "B07 Wrong\r\n");
    auto s = run.Start({c.Catalog});
    ASSERT_TRUE(s->WaitForTextOnRow(1, Title(run.RealPath(c.Catalog), false)));
    EXPECT_TRUE(s->WaitForTextOnRow(kFirstListRow, "NOTES    TXT B07 Harbour"));
    EXPECT_EQ(Where(*s, "Wrong").first, -1) << s->Dump();
    test::Quit(*s);
  }
}

}  // namespace
