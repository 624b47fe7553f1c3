// Reads arbitrary bytes as the map list file of a catalog, then checks what
// the editor relies on: the list holds the first line of each map code in
// code order, and MapDescription finds every code's description.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog_collections.h"
#include "catalog/map_list_file.h"
#include "memory_files.h"
#include "tui/objects/counted_str.h"

namespace {

// A dotted directory: the map list's name is cut at the file name's first
// full stop, not the directory's.
const std::string kDir = "/m.1";
const std::string kCatalog = "/m.1/CAT.QVN";
const std::string kMapList = "/m.1/CAT.MAP";
// Held by names that must not be read, so that reading one shows.
constexpr std::string_view kDecoy = "ZZZ the wrong file\r\n";

// The first line of each map code (columns 1-3), in byte order of the codes.
std::map<std::string, std::string> ExpectedLines(std::string_view content) {
  std::map<std::string, std::string> byCode;
  for (const std::string& line : LinesOf(content)) {
    if (line.find_first_not_of('\0') != std::string::npos)
      byCode.try_emplace(line.substr(0, 3), line);
  }
  return byCode;
}

std::string DescriptionOf(const std::string& line) {
  return line.size() > 4 ? line.substr(4) : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  Require(MapListFileName(kCatalog) == kMapList, "map list name not derived");

  // Half the inputs lie under the derived name with a case variant beside
  // it, the other half under two case variants only, of which the first in
  // byte order must be read.
  MemoryFiles files(content);
  files.AddDirectory("/");
  files.AddDirectory(kDir);
  files.AddFile("/m.MAP", kDecoy);
  files.AddFile(kCatalog, {});
  if (size % 2 == 0) {
    files.AddFile(kMapList, content);
    files.AddFile("/m.1/Cat.map", kDecoy);
  } else {
    files.AddFile("/m.1/Cat.map", content);
    files.AddFile("/m.1/cat.map", kDecoy);
  }
  RecordingFailures failures;
  const FileContext context{files, failures, {}};

  const auto list = ReadMapListFile(kCatalog, context);
  Require(failures.Failures.empty(), "reading reported a failure");
  Require(files.OpenCount() == 0, "reading left the file open");

  const std::map<std::string, std::string> expected = ExpectedLines(content);
  Require(list->Count() == static_cast<int32_t>(expected.size()),
          "line count differs from the distinct map codes of the lines");
  auto next = expected.begin();
  std::string_view previous;
  for (int32_t i = 0; i < list->Count(); ++i, ++next) {
    const std::string_view line = StrOf(list->At(i));
    Require(!line.empty(), "empty line");
    Require(line.size() <= 255, "line over 255 bytes");
    Require(i == 0 || previous.substr(0, 3) < line.substr(0, 3),
            "lines not strictly ascending by map code");
    Require(line == next->second, "line is not the first of its map code");
    previous = line;
  }

  for (const auto& [code, line] : expected) {
    Require(MapDescription(*list, code) == DescriptionOf(line),
            "MapDescription of a code is not its line from column 5");
    Require(MapDescription(*list, line) == DescriptionOf(line),
            "MapDescription looks past the first 3 characters");
    for (std::size_t n = 0; n < code.size(); ++n) {
      const std::string shorter = code.substr(0, n);
      Require(expected.count(shorter) != 0 ||
                  MapDescription(*list, shorter).empty(),
              "MapDescription of an absent code is not empty");
    }
  }
  return 0;
}
