// The program's command numbers and the sets of commands that depend on
// what is open. The catalog windows and the application share them, so
// they live in the lowest layer that needs them. Numbers below 256 can be
// disabled.
#pragma once

#include "tui/core/command_set.h"
#include "tui/core/commands.h"

enum : Command {
  cmNewCatalog = 100,
  cmOpenCatalog = 101,
  cmSaveCatalog = 102,
  cmSaveCatalogAs = 103,
  cmSaveAll = 104,
  cmChangeDir = 105,
  cmRevertCatalog = 106,
  cmExportCatalog = 107,
  cmAddEntry = 110,
  cmChangeEntry = 111,
  cmDeleteEntry = 112,
  cmUndo = 113,
  cmRedo = 114,
  cmAddFiles = 115,
  cmFindEntry = 120,
  cmFindAgain = 121,
  cmFindInCatalogs = 122,
  cmToggleEgaLines = 130,
  cmFileNameOrder = 131,
  cmMapOrder = 132,
  cmNewWindow = 142,
  // A broadcast only: every catalog window closes itself.
  cmCloseCatalog = 143,
  cmCloseAll = 144,
  cmInfo = 150,
  cmAbout = 151,
  cmMapList = 152,
};

// Commands that need at least one catalog window.
inline TCommandSet WindowCommands() {
  return {cmTile,          cmCascade,  cmSaveCatalog, cmSaveCatalogAs,
          cmExportCatalog, cmSaveAll,  cmAddEntry,    cmAddFiles,
          cmCloseCatalog,  cmCloseAll};
}
// Commands that need a catalog with at least one row.
inline TCommandSet EntryCommands() {
  return {cmChangeEntry, cmDeleteEntry, cmFindEntry, cmFindAgain};
}
// Commands that need a history to walk, or a file to read again.
inline TCommandSet HistoryCommands() {
  return {cmUndo, cmRedo, cmRevertCatalog};
}
// Commands that need a map list with lines.
inline TCommandSet MapListCommands() {
  return {cmMapList};
}
