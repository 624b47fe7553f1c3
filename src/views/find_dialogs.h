// The dialogs that ask what to search for: a file name (or its beginning)
// in file-name order, a map code in map order.
#pragma once

#include "catalog/catalog_collections.h"
#include "tui/dialogs/dialog.h"
#include "tui/dialogs/dialog_host.h"

class TInputLine;

// The Find dialogs' records: the counted string of their one line.
using FindFileRec = char[13];
using FindMapRec = char[4];

class FindFileDialog : public TDialog {
 public:
  FindFileDialog();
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
