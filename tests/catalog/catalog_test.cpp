// The catalog object: its two orders kept in step by every edit, checked
// against a plain model over random edits; the history, undone and redone
// at random against the states the model went through, with the mark of
// changes not saved; Find and Find again in either order; an insert of
// many rows with its repeats; a read that leaves the catalog without a
// name when its rows could not be had; and Revert as one step.
#include "catalog/catalog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "catalog/catalog_entry.h"
#include "catalog/map_list_file.h"
#include "support/collection_texts.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"
#include "tui/objects/counted_str.h"

namespace {

using Texts = std::vector<std::string>;

std::string Row(const std::string& name,
                const std::string& ext,
                const std::string& map) {
  return EntryToRow(CatalogEntry{name + "." + ext, map});
}

// The rows of the catalog in order, as texts.
Texts InOrder(const Catalog& catalog, uint8_t order) {
  Texts texts;
  for (int32_t i = 0; i < catalog.Count(); ++i)
    texts.emplace_back(StrOf(catalog.At(order, i)));
  return texts;
}

TEST(Catalog, RandomEditsKeepBothOrdersAsAPlainModelHasThem) {
  Catalog catalog;
  // File-name field to row: the model of the file-name order.
  std::map<std::string, std::string> model;
  std::mt19937 random(7);
  const auto pick = [&random](int n) {
    return static_cast<int>(random() % static_cast<unsigned>(n));
  };
  const auto randomRow = [&] {
    return Row("F" + std::to_string(pick(60)), "TX" + std::to_string(pick(3)),
               std::string(1, static_cast<char>('A' + pick(4))) + "0" +
                   std::to_string(pick(10)));
  };
  for (int step = 0; step < 3000; ++step) {
    const std::string row = randomRow();
    const std::string field(FileField(row));
    switch (pick(3)) {
      case 0: {
        const bool held = model.count(field) > 0;
        EXPECT_EQ(catalog.Insert(row) == nullptr, held) << row;
        model.emplace(field, row);
        break;
      }
      case 1:
        if (catalog.Count() > 0) {
          const char* gone = catalog.At(static_cast<uint8_t>(pick(2)),
                                        pick(catalog.Count()));
          model.erase(std::string(FileField(StrOf(gone))));
          catalog.Remove(gone);
        }
        break;
      default:
        if (catalog.Count() > 0) {
          const char* old = catalog.At(kMapOrder, pick(catalog.Count()));
          const std::string oldField(FileField(StrOf(old)));
          const bool refused = field != oldField && model.count(field) > 0;
          const char* now = catalog.Replace(old, row);
          EXPECT_EQ(now == nullptr, refused) << row;
          if (!refused) {
            model.erase(oldField);
            model[field] = row;
            EXPECT_EQ(StrOf(now), row);
          }
        }
        break;
    }
    ASSERT_TRUE(catalog.OrdersAgree()) << "after step " << step;
  }
  Texts byName;
  std::multimap<std::string, std::string> byMapModel;
  for (const auto& [field, row] : model) {
    byName.push_back(row);
    byMapModel.emplace(std::string(MapField(row)) + field, row);
  }
  Texts byMap;
  for (const auto& [key, row] : byMapModel)
    byMap.push_back(row);
  EXPECT_EQ(InOrder(catalog, kFileNameOrder), byName);
  EXPECT_EQ(InOrder(catalog, kMapOrder), byMap);
}

// Every change is a step that Undo takes back whole and Redo does again,
// in both orders, one row or hundreds at once; the catalog is modified
// exactly when its rows differ from those last saved, however it got
// there.
TEST(Catalog, UndoAndRedoWalkTheStatesTheEditsWentThrough) {
  using State = std::map<std::string, std::string>;  // file field to row
  Catalog catalog;
  std::vector<State> states(1);  // states[i]: the rows after step i
  std::size_t at = 0;
  std::optional<State> saved = State{};
  std::mt19937 random(11);
  const auto pick = [&random](int n) {
    return static_cast<int>(random() % static_cast<unsigned>(n));
  };
  const auto randomRow = [&] {
    return Row("F" + std::to_string(pick(300)), "TXT",
               std::string(1, static_cast<char>('A' + pick(5))) + "0" +
                   std::to_string(pick(10)));
  };
  const auto stepped = [&](State next) {
    states.resize(at + 1);
    states.push_back(std::move(next));
    ++at;
  };
  for (int step = 0; step < 2500; ++step) {
    State now = states[at];
    const int what = pick(10);
    if (what == 0 && catalog.CanUndo()) {
      catalog.Undo();
      --at;
    } else if (what == 1 && catalog.CanRedo()) {
      catalog.Redo();
      ++at;
    } else if (what == 2) {
      catalog.SetModified(false);
      saved = states[at];
    } else if (what == 3) {
      // Many rows at once, some held or repeated.
      std::vector<std::string> rows;
      for (int i = pick(3) == 0 ? 400 : 5; i > 0; --i)
        rows.push_back(randomRow());
      for (const std::string& row : rows)
        now.emplace(std::string(FileField(row)), row);
      if (catalog.InsertMany(rows).Added > 0)
        stepped(now);
    } else if (what < 6 || catalog.Count() == 0) {
      const std::string row = randomRow();
      if (catalog.Insert(row) != nullptr) {
        now.emplace(std::string(FileField(row)), row);
        stepped(now);
      }
    } else if (what < 8) {
      const char* gone = catalog.At(kMapOrder, pick(catalog.Count()));
      now.erase(std::string(FileField(StrOf(gone))));
      catalog.Remove(gone);
      stepped(now);
    } else {
      const char* old = catalog.At(kFileNameOrder, pick(catalog.Count()));
      const std::string row = randomRow();
      const std::string oldField(FileField(StrOf(old)));
      const std::string field(FileField(row));
      if (catalog.Replace(old, row) != nullptr) {
        now.erase(oldField);
        now[field] = row;
        stepped(now);
      }
    }
    ASSERT_TRUE(catalog.OrdersAgree()) << "after step " << step;
    const State& expected = states[at];
    ASSERT_EQ(catalog.Count(), static_cast<int32_t>(expected.size()))
        << "after step " << step;
    Texts byName;
    std::multimap<std::string, std::string> byMapModel;
    for (const auto& [field, row] : expected) {
      byName.push_back(row);
      byMapModel.emplace(std::string(MapField(row)) + field, row);
    }
    Texts byMap;
    for (const auto& [key, row] : byMapModel)
      byMap.push_back(row);
    ASSERT_EQ(InOrder(catalog, kFileNameOrder), byName) << "after step " << step;
    ASSERT_EQ(InOrder(catalog, kMapOrder), byMap) << "after step " << step;
    ASSERT_EQ(catalog.Modified(), !saved || *saved != states[at])
        << "after step " << step;
    ASSERT_EQ(catalog.CanUndo(), at > 0);
    ASSERT_EQ(catalog.CanRedo(), at + 1 < states.size());
  }
}

// Undo focuses the row a step put back or, when it put none back, tells
// the row that went; SetModified(true) marks rows that no history gets
// back to the saved state.
TEST(Catalog, AStepTellsWhereItLeavesTheFocus) {
  Catalog catalog;
  const std::string beta = Row("BETA", "TXT", "A01");
  const std::string gamma = Row("GAMMA", "TXT", "B01");
  catalog.Insert(beta);
  const char* added = catalog.Insert(gamma);
  catalog.SetModified(false);
  catalog.Replace(added, Row("GAMMA", "TXT", "C01"));
  EXPECT_TRUE(catalog.Modified());
  StepFocus focus = catalog.Undo();
  EXPECT_EQ(StrOf(focus.Row), gamma);
  EXPECT_FALSE(catalog.Modified());
  focus = catalog.Undo();  // the insert of GAMMA
  EXPECT_EQ(focus.Row, nullptr);
  EXPECT_EQ(focus.Gone, gamma);
  EXPECT_EQ(catalog.PlaceOf(kFileNameOrder, focus.Gone), 0);
  EXPECT_TRUE(catalog.Modified());
  catalog.Redo();
  EXPECT_FALSE(catalog.Modified());
  catalog.SetModified(true);
  EXPECT_TRUE(catalog.Modified());
  catalog.Redo();
  catalog.Undo();
  EXPECT_TRUE(catalog.Modified()) << "known to differ until saved";
  catalog.Clear();
  EXPECT_FALSE(catalog.CanUndo());
  EXPECT_FALSE(catalog.Modified());
}

// A history of single edits stays small, and a large one keeps its newest
// steps within its limit, the oldest dropped first.
TEST(Catalog, TheHistoryKeepsItsNewestStepsWithinItsLimit) {
  Catalog catalog;
  // 100,000 single edits: a row added and deleted again and again.
  const std::string row = Row("ROW", "TXT", "A01");
  for (int i = 0; i < 50000; ++i) {
    catalog.Remove(catalog.Insert(row));
  }
  EXPECT_LT(catalog.HistoryBytes(), std::size_t{16} << 20);
  EXPECT_FALSE(catalog.Modified()) << "the rows are those read";
  catalog.InsertMany(std::vector<std::string>(1, Row("R", "TXT", "A01")));
  // Five steps of 100,000 long rows each, 20 MB a step: the history keeps
  // the newest that fit.
  constexpr int kRounds = 5;
  constexpr int kRows = 100000;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::string> many;
    for (int i = 0; i < kRows; ++i)
      many.push_back("M" + std::to_string(round) + "-" + std::to_string(i) +
                     std::string(190, 'x'));
    catalog.InsertMany(many);
    EXPECT_LE(catalog.HistoryBytes(), Catalog::kMaxHistoryBytes);
  }
  int undone = 0;
  while (catalog.CanUndo()) {
    catalog.Undo();
    ++undone;
  }
  EXPECT_GE(undone, 1);
  EXPECT_LT(undone, kRounds);
  EXPECT_EQ(catalog.Count(), 1 + (kRounds - undone) * kRows);
  EXPECT_TRUE(catalog.Modified()) << "the rows read are out of reach";
  EXPECT_TRUE(catalog.OrdersAgree());
}

TEST(Catalog, FindLandsWhereTheTextWouldStandAndFindNextWalksOn) {
  Catalog catalog;
  for (const std::string& row :
       {Row("ALPHA", "DOC", "B02"), Row("ALPINE", "TXT", "A01"),
        Row("BETA", "DOC", "B07"), Row("FOO", "C", "C01"),
        Row("FOOBAR", "DOC", "B02")})
    catalog.Insert(row);
  const struct {
    uint8_t Order;
    const char* Text;
    int32_t Found;
    int32_t Next;  // FindNext after Found
  } kCases[] = {
      {kFileNameOrder, "AL", 0, 1},
      {kFileNameOrder, "ALP", 0, 1},
      {kFileNameOrder, "BETA.DOC", 2, -1},
      {kFileNameOrder, "FOO", 3, 4},  // FOO still begins FOOBAR.DOC
      {kFileNameOrder, "ZZ", 5, -1},  // past the last row
      {kMapOrder, "B02", 1, 2},
      {kMapOrder, "B7", 3, -1},  // widened to B07
      {kMapOrder, "A01", 0, -1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(catalog.Find(c.Order, c.Text), c.Found);
    if (c.Found < catalog.Count()) {
      EXPECT_EQ(catalog.FindNext(c.Order, c.Found, c.Text), c.Next);
      // From before the first row the walk finds the first that begins so.
      EXPECT_LE(catalog.FindNext(c.Order, -1, c.Text), c.Found);
    }
  }
}

TEST(Catalog, InsertManyAddsEachNewFileNameOnceAndCountsTheRest) {
  for (const int held : {1, 400}) {
    SCOPED_TRACE(held);
    Catalog catalog;
    for (int i = 0; i < held; ++i)
      catalog.Insert(Row("H" + std::to_string(i), "TXT", "A01"));
    ASSERT_FALSE(catalog.MapOrder().Count() == 0);
    const std::vector<std::string> rows = {
        Row("NEW", "TXT", "B01"), Row("H0", "DOC", "C01"),
        Row("OTHER", "TXT", "A02"), Row("NEW", "TXT", "C09"),
        Row("H0", "TXT", "A01")};
    const InsertCounts counts = catalog.InsertMany(rows);
    EXPECT_EQ(counts.Added, 3);
    EXPECT_EQ(counts.Held, 1);
    EXPECT_EQ(counts.Repeated, 1);
    EXPECT_EQ(catalog.Count(), held + 3);
    EXPECT_TRUE(catalog.HoldsFileField(Row("H0", "DOC", "")));
    // The first of the repeats stays.
    const int32_t at = catalog.Find(kFileNameOrder, "NEW.TXT");
    EXPECT_EQ(StrOf(catalog.At(kFileNameOrder, at)), Row("NEW", "TXT", "B01"));
    EXPECT_EQ(catalog.MapOrder().Count(), catalog.Count());
    EXPECT_TRUE(catalog.OrdersAgree());
  }
}

TEST(Catalog, AReadThatGetsNoRowsLeavesTheCatalogWithoutAName) {
  TempDir dir;
  RecordingSink sink;
  FileContext context{SystemFiles(), sink, ""};
  const std::string good = dir / "GOOD.QVN";
  WriteBytes(good, Row("B", "TXT", "A01") + "\r\n" + Row("A", "TXT", "A02") +
                       "\r\n" + Row("A", "TXT", "A03") + "\r\n");
  WriteBytes(MapListFileName(good), "A01 Top\r\n");

  Catalog catalog;
  CatalogReadNotes notes;
  ASSERT_TRUE(catalog.Read(good, context, notes));
  catalog.ReadMaps(context);
  EXPECT_EQ(catalog.FileName(), good);
  EXPECT_EQ(InOrder(catalog, kFileNameOrder),
            (Texts{Row("A", "TXT", "A02"), Row("B", "TXT", "A01")}));
  EXPECT_EQ(InOrder(catalog, kMapOrder),
            (Texts{Row("B", "TXT", "A01"), Row("A", "TXT", "A02")}));
  EXPECT_EQ(catalog.Maps().Count(), 1);
  EXPECT_EQ(notes.RepeatsDropped, 1u);
  EXPECT_TRUE(catalog.LeftOnRead().LeftOut());
  EXPECT_TRUE(catalog.OnDisk().Exists);
  catalog.Rename(good);
  EXPECT_TRUE(catalog.LeftOnRead().LeftOut()) << "the same file";
  catalog.Rename(dir / "OTHER.QVN");
  EXPECT_FALSE(catalog.LeftOnRead().LeftOut());

  // A directory cannot be opened: no rows, and no name to save them over.
  EXPECT_FALSE(catalog.Read(dir.Path(), context, notes));
  EXPECT_EQ(catalog.FileName(), "");
  EXPECT_EQ(catalog.Count(), 0);
  EXPECT_EQ(catalog.Maps().Count(), 0);
  EXPECT_FALSE(catalog.OnDisk().Exists);
  EXPECT_EQ(sink.messages.size(), 1u);

  // A file that is not there is an empty catalog under its name.
  EXPECT_TRUE(catalog.Read(dir / "NEW.QVN", context, notes));
  EXPECT_EQ(catalog.FileName(), dir / "NEW.QVN");
  EXPECT_EQ(sink.messages.size(), 1u);
}

// Revert reads the file again as one step: Undo brings the edits back,
// Redo the file's rows, and the marks follow. A file no longer there is
// refused, the rows as they were.
TEST(Catalog, RevertIsOneStepBackToTheFile) {
  TempDir dir;
  RecordingSink sink;
  FileContext context{SystemFiles(), sink, ""};
  const std::string name = dir / "CAT.QVN";
  const std::string alpha = Row("ALPHA", "TXT", "A01");
  const std::string beta = Row("BETA", "TXT", "A01");
  const std::string gamma = Row("GAMMA", "TXT", "B02");
  WriteBytes(name, alpha + "\r\n" + beta + "\r\n");
  Catalog catalog;
  CatalogReadNotes notes;
  ASSERT_TRUE(catalog.Read(name, context, notes));
  catalog.Insert(gamma);
  catalog.Replace(catalog.At(kFileNameOrder, 0), Row("ALPHA", "TXT", "C09"));
  const Texts edited = InOrder(catalog, kFileNameOrder);
  // Someone else adds a row meanwhile.
  const std::string delta = Row("DELTA", "DOC", "A01");
  WriteBytes(name, alpha + "\r\n" + beta + "\r\n" + delta + "\r\n");
  ASSERT_TRUE(catalog.Revert(context, notes));
  EXPECT_EQ(InOrder(catalog, kFileNameOrder), (Texts{alpha, beta, delta}));
  EXPECT_FALSE(catalog.Modified());
  catalog.Undo();
  EXPECT_EQ(InOrder(catalog, kFileNameOrder), edited);
  EXPECT_TRUE(catalog.Modified());
  EXPECT_TRUE(catalog.OrdersAgree());
  catalog.Redo();
  EXPECT_EQ(InOrder(catalog, kFileNameOrder), (Texts{alpha, beta, delta}));
  EXPECT_FALSE(catalog.Modified());
  EXPECT_TRUE(sink.messages.empty());

  std::filesystem::remove(name);
  catalog.Insert(gamma);
  EXPECT_FALSE(catalog.Revert(context, notes));
  EXPECT_EQ(catalog.Count(), 4);
  ASSERT_EQ(sink.messages.size(), 1u);
  EXPECT_NE(sink.messages[0].find(kOpenErrorText), std::string::npos);
}

}  // namespace

namespace {

// A catalog file large enough to be read on a thread of its own: rows
// shuffled, some repeated.
std::string LargeFileBytes(Texts& distinct) {
  std::mt19937 random(11);
  std::string bytes;
  std::map<std::string, std::string> first;
  while (bytes.size() < (std::size_t{5} << 20)) {
    const std::string name = "F" + std::to_string(random() % 250000);
    const std::string row =
        Row(name, "TXT", std::string(1, static_cast<char>('A' + random() % 26)) +
                             std::to_string(10 + random() % 90));
    first.emplace(name, row);
    bytes += row + "\r\n";
  }
  distinct.clear();
  for (const auto& [name, row] : first)
    distinct.push_back(row);
  std::sort(distinct.begin(), distinct.end(),
            [](const std::string& a, const std::string& b) {
              return a.substr(0, 12) < b.substr(0, 12);
            });
  return bytes;
}

}  // namespace

// A large file shows its first rows, the first and the last of the
// file-name order, while the rest is read; once finished, the catalog is
// what a read gives, and both orders agree. Stopped, or cleared, the read
// leaves nothing behind.
TEST(Catalog, ALargeFileShowsItsFirstRowsWhileTheRestIsRead) {
  TempDir dir;
  RecordingSink sink;
  FileContext context{SystemFiles(), sink, ""};
  const std::string name = dir / "BIG.QVN";
  Texts distinct;
  WriteBytes(name, LargeFileBytes(distinct));

  Catalog catalog;
  CatalogReadNotes notes;
  ASSERT_EQ(catalog.StartRead(name, context, notes),
            Catalog::ReadStart::Loading);
  EXPECT_FALSE(catalog.Modified());
  ASSERT_TRUE(catalog.AwaitRead(true, {}));
  catalog.ShowFirstRows();
  ASSERT_EQ(catalog.KnownHead(), 512);
  const Texts first = InOrder(catalog, kFileNameOrder);
  ASSERT_EQ(first.size(), 1024u);
  EXPECT_EQ(Texts(first.begin(), first.begin() + 512),
            Texts(distinct.begin(), distinct.begin() + 512));
  EXPECT_EQ(Texts(first.begin() + 512, first.end()),
            Texts(distinct.end() - 512, distinct.end()));
  ASSERT_TRUE(catalog.FinishRead(context, notes));
  EXPECT_FALSE(catalog.Loading());
  EXPECT_EQ(catalog.KnownHead(), -1);
  EXPECT_EQ(InOrder(catalog, kFileNameOrder), distinct);
  EXPECT_GT(notes.RepeatsDropped, 0u);
  EXPECT_TRUE(catalog.OrdersAgree());
  EXPECT_EQ(catalog.FileName(), name);
  EXPECT_TRUE(sink.messages.empty());

  // Stopped while it waits: no rows, no name, and no message.
  ASSERT_EQ(catalog.StartRead(name, context, notes),
            Catalog::ReadStart::Loading);
  EXPECT_FALSE(catalog.AwaitRead(false, [](uint64_t, uint64_t) {
    return false;
  }));
  EXPECT_FALSE(catalog.FinishRead(context, notes));
  EXPECT_EQ(catalog.Count(), 0);
  EXPECT_EQ(catalog.FileName(), "");
  EXPECT_TRUE(sink.messages.empty());

  // Cleared, or read again, while the read goes on.
  ASSERT_EQ(catalog.StartRead(name, context, notes),
            Catalog::ReadStart::Loading);
  catalog.Clear();
  EXPECT_FALSE(catalog.Loading());
  EXPECT_EQ(catalog.Count(), 0);
  ASSERT_EQ(catalog.StartRead(name, context, notes),
            Catalog::ReadStart::Loading);
  ASSERT_TRUE(catalog.Read(name, context, notes));
  EXPECT_EQ(InOrder(catalog, kFileNameOrder), distinct);
  // An edit right after a read of many rows waits for their map order.
  const char* added = catalog.Insert(Row("A", "TXT", "Z99"));
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(catalog.At(kMapOrder, catalog.IndexOf(kMapOrder, added)), added);
  EXPECT_EQ(catalog.MapOrder().Count(), catalog.Count());
  EXPECT_TRUE(catalog.OrdersAgree());
}
