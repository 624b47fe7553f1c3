// The map list file beside a catalog: a map code in columns 1-3, a separator,
// and the map's description from column 5 on. The program only reads it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "catalog/catalog_collections.h"
#include "catalog/file_failure.h"

// The catalog path up to the first "." of its file name (the last part
// of the path), then ".MAP": in the catalog's directory.
std::string MapListFileName(const std::string& catalogFileName);

// The map list of the catalog, sorted by map code, the first line of each
// code kept. No file gives an empty list and no message; when no file has
// exactly the derived name, one in the same directory whose name differs
// only in letter case is read. A read failure is reported with the map list
// name and keeps the lines read before it; a read that the context's
// Progress stopped gives an empty list, reported as "Reading cancelled".
std::unique_ptr<MapList> ReadMapListFile(const std::string& catalogFileName,
                                         const FileContext& context);

// The description of map code (its first 3 characters) in list; empty
// when the list does not hold the code.
std::string MapDescription(const MapList& list, std::string_view code);
