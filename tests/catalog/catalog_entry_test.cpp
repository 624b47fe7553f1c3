#include "catalog/catalog_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fields take the text as typed, cut to capacity but not normalized, so the cases below see
// both effects.
CatalogEntry Entry(const std::string& file, const std::string& map) {
  CatalogEntry e;
  e.File = file;
  e.Map = map;
  return e;
}

// Normalizing works in place; the by-value parameter lets a case pass its text and get the result
// back.
std::string NormalFileName(std::string s) {
  NormalizeFileName(s);
  return s;
}

std::string NormalMapCode(std::string s) {
  NormalizeMapCode(s);
  return s;
}

TEST(CatalogEntry, FieldsKeepTheirCapacities) {
  const CatalogEntry e = Entry("ABCDEFGHIJKLMNOP", "B0712");
  EXPECT_EQ(e.File.str(), "ABCDEFGHIJKL");
  EXPECT_EQ(e.Map.str(), "B07");
}

TEST(NormalizeFileName, GivesNamePaddedTo9AndExtensionTo3) {
  struct Case {
    std::string typed;
    std::string expected;
  };
  // The first dot splits name from extension. A name of ten overruns the nine columns, so TXT
  // starts at column 11 and the cut at twelve leaves TX. Cutting "   abcdefgh.txt" before trimming
  // would lose the whole extension. The high-byte literals are split because the hex escape would
  // otherwise swallow the letters b and c.
  const std::vector<Case> cases = {
      {"notes.txt", "NOTES    TXT"},
      {"readme", "README      "},
      {"readme.", "README      "},
      {"  abc.d", "ABC      D  "},
      {"\t\fabc.d", "ABC      D  "},
      {"a.html", "A        HTM"},
      {"abcdefghij.txt", "ABCDEFGHIJTX"},
      {"abcdefgh.txt", "ABCDEFGH TXT"},
      {"   abcdefgh.txt", "ABCDEFGH TXT"},  // trimmed before it is cut
      {"a.b.c", "A        B.C"},
      {".txt", "         TXT"},
      {"", "            "},
      {"Mixed.Cas", "MIXED    CAS"},
      {"\xc4"
       "bc.txt",
       "\xc4"
       "BC      TXT"},  // high bytes stay as they are
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("typed \"" + c.typed + "\"");
    EXPECT_EQ(NormalFileName(c.typed), c.expected);
  }
}

// A zero goes between the two characters, whatever they are, and only after trimming: " b7" is
// three long but still becomes B07. A single character is not widened.
TEST(NormalizeMapCode, TrimsUpperCasesAndWidensTwoCharacters) {
  struct Case {
    std::string typed;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {" c12 ", "C12"},    {"c1", "C01"},  {"b7", "B07"}, {"B07", "B07"},
      {"c", "C"},          {"", ""},       {"   ", ""},   {" b7", "B07"},
      {"b7 ", "B07"},      {"\tb\t", "B"}, {"zz", "Z0Z"}, {"7b", "70B"},
      {"   b7   ", "B07"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("typed \"" + c.typed + "\"");
    EXPECT_EQ(NormalMapCode(c.typed), c.expected);
  }
}

TEST(EntryToRow, LaysOutTheFixedColumns) {
  struct Case {
    const char* name;
    CatalogEntry entry;
    std::string row;
  };
  const std::vector<Case> cases = {
      {"full entry", Entry("notes.txt", "b7"), "NOTES    TXT B07"},
      {"no extension", Entry("readme", "A05"), "README       A05"},
      {"empty map", Entry("notes.txt", ""), "NOTES    TXT "},
      {"empty file", Entry("", "A05"), "             A05"},
      {"empty entry", Entry("", ""), "             "},
      // The File field keeps "abcdefghij.t" of what was typed.
      {"long name", Entry("abcdefghij.txt", "c1"), "ABCDEFGHIJT  C01"},
      {"map with blanks", Entry("x.y", " c "), "X        Y   C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EntryToRow(c.entry), c.row);
  }
  // 12 + 1 + 3 columns; without a map code the separating blank stays, which gives 13.
  EXPECT_EQ(EntryToRow(Entry("notes.txt", "b7")).size(), 16u);
  EXPECT_EQ(EntryToRow(Entry("notes.txt", "")).size(), 13u);
}

TEST(EntryToRow, LeavesTheEntryAlone) {
  const CatalogEntry e = Entry("notes.txt", "b7");
  EntryToRow(e);
  EXPECT_EQ(e.File.str(), "notes.txt");
  EXPECT_EQ(e.Map.str(), "b7");
}

TEST(RowToEntry, RebuildsNameDotExtensionAndMap) {
  struct Case {
    const char* name;
    std::string row;
    std::string file;
    std::string map;
  };
  // The dot is added even when no extension follows, and "README." normalizes to the same columns
  // as "readme". Only the empty row gives an empty name; a blank file field still gives the dot.
  const std::vector<Case> cases = {
      {"full row", "NOTES    TXT B07", "NOTES.TXT", "B07"},
      {"no extension keeps the dot", "README       A05", "README.", "A05"},
      {"empty row", "", "", ""},
      {"no map", "NOTES    TXT ", "NOTES.TXT", ""},
      {"row of 12", "NOTES    TXT", "NOTES.TXT", ""},
      {"short name field", "AB", "AB.", ""},
      {"row of 14", "NOTES    TXT C", "NOTES.TXT", "C"},
      {"map field trimmed", "NOTES    TXT C  ", "NOTES.TXT", "C"},
      {"past column 16 ignored", "NOTES    TXT B07 Harbour", "NOTES.TXT",
       "B07"},
      {"blank file field", "             A05", ".", "A05"},
      {"full name", "ABCDEFGH XYZ A01", "ABCDEFGH.XYZ", "A01"},
      {"name of 10", "ABCDEFGHIJ   A01", "ABCDEFGHIJ.", "A01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CatalogEntry e = RowToEntry(c.row);
    EXPECT_EQ(e.File.str(), c.file);
    EXPECT_EQ(e.Map.str(), c.map);
  }
}

TEST(RowToEntry, MalformedRowsStayWithinTheFields) {
  struct Case {
    const char* name;
    std::string row;
    std::string file;
  };
  // The first two words of the file field are joined by a dot and cut to 12, so a first word of 12
  // loses the dot and one of 11 just keeps it.
  const std::vector<Case> cases = {
      {"first word of 12", "ABCDEFGHIJKL B07", "ABCDEFGHIJKL"},
      {"first word of 11", "ABCDEFGHIJK  B07", "ABCDEFGHIJK."},
      {"first word of 9 and an extension", "ABCDEFGHI XY B07", "ABCDEFGHI.XY"},
      {"long second word", "A BCDEFGHIJK B07", "A.BCDEFGHIJK"},
      {"third word dropped", "AB CD EF     B07", "AB.CD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CatalogEntry e = RowToEntry(c.row);
    EXPECT_LE(e.File.size(), 12u);
    EXPECT_LE(e.Map.size(), 3u);
    EXPECT_EQ(e.File.str(), c.file);
    EXPECT_EQ(e.Map.str(), "B07");
  }
}

TEST(RowToEntry, RoundTripsRowsOfValidNames) {
  const std::vector<std::string> names = {
      "notes.txt", "readme", "readme.", "a.b",      "abcdefgh.txt",
      "x",         "ab.c",   "ABC.DE",  "12345678", "a_b$.~!#",
  };
  const std::vector<std::string> maps = {"b7", "B07", "", "c", "Z99"};
  for (const std::string& name : names) {
    for (const std::string& map : maps) {
      SCOPED_TRACE("entry \"" + name + "\" / \"" + map + "\"");
      // Rows are compared, as "readme" comes back as "README.". Names outside the valid form may
      // not survive: "AB CD EF     B07" would return as "AB       CD  B07".
      const std::string row = EntryToRow(Entry(name, map));
      EXPECT_EQ(EntryToRow(RowToEntry(row)), row);
    }
  }
}

TEST(RowFields, FileFieldIsTheFirst12AndMapFieldColumns14To16) {
  struct Case {
    const char* name;
    std::string row;
    std::string file;
    std::string map;
  };
  // Column 13 belongs to neither field. A row ending before a field gives an empty one, as with
  // the row of 5, where a bare substr at offset 13 would throw.
  const std::vector<Case> cases = {
      {"full row", "NOTES    TXT B07", "NOTES    TXT", "B07"},
      {"longer row", "NOTES    TXT B07 Harbour", "NOTES    TXT", "B07"},
      {"row of 13", "NOTES    TXT ", "NOTES    TXT", ""},
      {"row of 14", "NOTES    TXT B", "NOTES    TXT", "B"},
      {"row of 5", "NOTES", "NOTES", ""},
      {"empty row", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileField(c.row), c.file);
    EXPECT_EQ(MapField(c.row), c.map);
  }
}

// Every byte in every column: control characters, NUL and DEL are no row's,
// the rest (also the code page's upper half and lower case) are.
TEST(IsRowForm, TakesSixteenColumnsOfPrintableBytesWithTheirBlanks) {
  const std::string row = "notes    txt b07";
  ASSERT_TRUE(IsRowForm(row));
  for (std::size_t at = 0; at < row.size(); ++at) {
    if (at == 8 || at == 12)
      continue;
    for (int byte = 0; byte < 256; ++byte) {
      std::string changed = row;
      changed[at] = static_cast<char>(byte);
      EXPECT_EQ(IsRowForm(changed), byte >= 0x20 && byte != 0x7f)
          << "byte " << byte << " in column " << at + 1;
    }
  }
  for (const char* other : {"NOTES    TXT B0", "NOTES    TXT B07 ", "NOTES   .TXT B07",
                            "NOTES    TXT.B07", ""}) {
    EXPECT_FALSE(IsRowForm(other)) << other;
  }
}

}  // namespace
