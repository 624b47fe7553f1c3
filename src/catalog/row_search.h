// Searching catalogs for rows by file name and map code: in an open
// catalog, in catalog files without opening them as documents, and in the
// catalog files of a directory; and a catalog as CSV for other programs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog_collections.h"
#include "catalog/file_failure.h"
#include "platform/file_system.h"

// A search of rows by file name and map code.
struct RowPattern {
  // Wildcards * and ?, case ignored; empty matches every name.
  std::string File;
  // A map code, normalised as NormalizeMapCode does; empty for any map.
  std::string Map;
};

// Whether a typed file-name pattern holds only the characters a file name
// may hold (FileNameChars, entry_validity.h) and the wildcards * and ?.
bool IsValidFilePattern(std::string_view pattern);

// The name of a row as the Add dialog shows it: NAME.EXT, or NAME for a
// row without an extension. The name and the extension are the first two
// words of the file-name field, as RowToEntry takes them.
std::string ShownFileName(std::string_view row);

// Whether row matches: its ShownFileName against File (* any run of
// characters, ? any one, without regard to case; a pattern without a full
// stop still matches only whole shown names, so "READ*" matches README.TXT
// and "*.TXT" matches A.TXT), and its map code equal to Map when Map is not
// empty.
bool RowMatches(const RowPattern& pattern, std::string_view row);

// A RowPattern made ready for matching many rows: RowMatches without the
// work that depends on the pattern alone.
class RowMatcher {
 public:
  explicit RowMatcher(const RowPattern& pattern);

  bool Matches(std::string_view row) const {
    return NameMatches(row) && MapMatches(row);
  }
  // The file-name part of Matches: it depends on the row's file-name field
  // alone.
  bool NameMatches(std::string_view row) const;
  bool MapMatches(std::string_view row) const;
  // What every matching shown name begins with, but for the case of its
  // letters: the pattern's characters before its first wildcard or full
  // stop, at most a file-name field's width of them.
  std::string_view LiteralStart() const { return literalStart_; }

 private:
  // A run of the pattern's characters between two runs of "*", as the
  // bytes that a name must hold from a place on, whatever the case of its
  // letters: 16 of them, each with a mask of the bits that count (none for
  // "?" and for the bytes past the piece) and the bit that tells a
  // letter's cases apart, for a letter.
  struct Piece {
    uint64_t Value[2] = {};
    uint64_t Mask[2] = {};
    uint64_t Fold[2] = {};
    std::size_t Size = 0;
    // Makes the byte at at (below 16) hold c, a capital when a letter.
    void Hold(std::size_t at, char c);
  };
  // Whether piece matches at at the name that name holds, the bytes past
  // it 0.
  static bool PieceAt(const Piece& piece,
                      const uint64_t (&name)[2],
                      std::size_t at);
  // The places where piece may begin in name, a bit each from bit 0 on:
  // where the name holds its first character (any place for "?"), and
  // maybe a few more.
  static uint32_t Beginnings(const Piece& piece, const uint64_t (&name)[2]);

  std::vector<Piece> pieces_;
  Piece start_;            // the first 8 characters of the literal start
  bool starred_ = false;   // the pattern holds a "*"
  std::size_t least_ = 0;  // the fewest characters a match can have
  std::string map_;
  std::string literalStart_;
};

struct FoundRow {
  std::string Catalog;      // the catalog file's full path
  std::string Row;          // the row as held or read
  std::string Description;  // its map's description, empty when none
};

// Appends the rows of rows (file-name order) that match, with maps'
// descriptions (MapDescription).
void FindInRows(const RowPattern& pattern,
                const std::string& catalog,
                const FileOrderCollection& rows,
                const MapList& maps,
                std::vector<FoundRow>& found);

// Appends the matching rows of the catalog file path exactly as opening it
// would give them (the same reading rules and limits as ReadCatalogFile:
// line ends CR LF/CR/LF, lines cut to 255, nothing after a Ctrl+Z, lines of
// NUL bytes skipped, a repeated file-name field dropped with the first kept
// even when only the later one matches), in file-name order, with the
// descriptions of its map list; false on a failure reported to
// context.Failures (a read the context's Progress stopped: false, nothing
// reported, and what was found in that file left out). A file that is not
// there is a failure too ("Open error"), as a search has nothing to open
// as new. Progress goes through context.Progress as reads do.
bool FindInCatalogFile(const RowPattern& pattern,
                       const std::string& path,
                       const FileContext& context,
                       std::vector<FoundRow>& found);

// FindInCatalogFile for each of paths, several files at once on the
// processors there are to run on: what each gives goes to found, and its
// failures to context.Failures, in the order of paths. context.Progress
// (when given) is asked now and then, on the calling thread, with the
// bytes searched of all the files and their total; false from it stops
// the search, found keeping what the files searched whole gave, and the
// result is false.
bool FindInCatalogFiles(const RowPattern& pattern,
                        const std::vector<std::string>& paths,
                        const FileContext& context,
                        std::vector<FoundRow>& found);

// The catalog files (names ending in .QVN, any case) in dir and, when
// recursive, below it (links to directories not followed, each directory
// once), in byte order of their paths; unreadable receives the count of
// directories that could not be read, dir itself among them, and whyNot,
// when given, why dir itself could not be (empty when it could).
std::vector<std::string> CatalogFilesIn(FileSystem& files,
                                        const std::string& dir,
                                        bool recursive,
                                        int64_t& unreadable,
                                        std::string* whyNot = nullptr);

// Sorts found by catalog path, then by file-name field, stably.
void SortFound(std::vector<FoundRow>& found);

// The catalog as CSV (RFC 4180): the header line
// name,extension,map,description then one line per row in file-name
// order, lines ended by CR LF, a field quoted (quotation marks doubled)
// when it holds a comma, a quotation mark, CR or LF, or begins or ends with
// a blank; names and extensions without their padding blanks. The fields
// are the row's columns: 1-8, 10-12 and 14-16. emit is called with pieces
// in order; false from it stops the writing and the result is false.
bool WriteCatalogCsv(const FileOrderCollection& rows,
                     const MapList& maps,
                     const std::function<bool(std::string_view)>& emit);
