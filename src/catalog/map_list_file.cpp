#include "catalog/map_list_file.h"

#include "catalog/text_lines.h"
#include "platform/file_paths.h"
#include "text/short_string.h"
#include "tui/objects/counted_str.h"

std::string MapListFileName(const std::string& catalogFileName) {
  return catalogFileName.substr(0, catalogFileName.find('.')) + ".MAP";
}

std::unique_ptr<MapList> ReadMapListFile(const std::string& catalogFileName,
                                         const FileContext& context) {
  auto list = std::make_unique<MapList>();
  std::string mapName = MapListFileName(catalogFileName);
  off_t size = 0;
  int fd = OpenRegularFile(context.Files, mapName, size);
  if (fd < 0) {
    const std::string other = FindIgnoringCase(context.Files, mapName);
    if (other.empty())
      return list;
    mapName = other;
    fd = OpenRegularFile(context.Files, mapName, size);
    if (fd < 0)
      return list;
  }

  LineReader reader(context.Files, fd, size);
  std::string_view line;
  LineReader::Result result;
  while ((result = reader.Next(line)) == LineReader::Result::Line) {
    if (line.empty())
      continue;
    char* item = NewStr(line);
    int32_t index = 0;
    if (list->Search(item, index)) {
      DisposeStr(item);
    } else {
      list->AtInsert(index, item);
    }
  }
  if (result == LineReader::Result::Error) {
    context.Failures.Report({std::string(kReadErrorText), mapName, {}});
  }
  context.Files.Close(fd);
  return list;
}

std::string MapDescription(const MapList& list, std::string_view code) {
  int32_t index = 0;
  if (!list.SearchCode(code, index))
    return {};
  return SubStr(StrOf(list.At(index)), 5, 255);
}
