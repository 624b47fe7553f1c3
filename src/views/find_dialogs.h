// The dialogs that ask what to search for: a file name (or its beginning)
// in file-name order, a map code in map order.
#pragma once

#include <cstdint>

#include "catalog/catalog_collections.h"
#include "tui/dialogs/dialog.h"
#include "tui/dialogs/dialog_host.h"

class TInputLine;

// The Find dialogs' records: the counted string of their one line.
using FindFileRec = char[13];
using FindMapRec = char[4];

// The Find in catalogs dialog's record, in the order of its controls: the
// file-name pattern and the map code as counted strings, the where-to-look
// bits, and the directory as a counted string.
struct FindInCatalogsRec {
  char Pattern[32];
  char Map[4];
  uint16_t Where;
  char Directory[256];
};
static_assert(sizeof(FindInCatalogsRec) == 294);
// The bits of FindInCatalogsRec::Where.
enum : uint16_t {
  kAlsoDirectory = 1,  // also the catalog files in Directory
  kSubdirectories = 2,  // and those below it
};

class FindFileDialog : public TDialog {
 public:
  FindFileDialog();
};

// A file-name pattern (letters, digits, the file-name characters, * and
// ?), an optional map code, and where to look: the open catalogs, or also
// every catalog file in a directory (a line with its history), with a
// check box for the directories below it.
class FindInCatalogsDialog : public TDialog {
 public:
  FindInCatalogsDialog();
};

class FindMapDialog : public TDialog {
 public:
  // The map code is checked against the picture only, whatever the list
  // holds; mapList, which may be null, only feeds the ↓ button, whose
  // dialog host runs.
  FindMapDialog(const ::MapList* mapList, TDialogHost& host);

  void HandleEvent(TEvent& event) override;
  void PickMap();

  const ::MapList* MapList;
  TDialogHost& Host;
  TInputLine* MapLine = nullptr;
};
