// Names of files and directories between the system's spelling and the
// code page 437 text the framework draws and the user types. The system's
// names are bytes in the encoding of the current locale (LC_CTYPE, which
// the terminal backend takes from the environment at start). A locale
// that knows ASCII alone (C, POSIX) says nothing of the other bytes, so
// there they are taken for code page 437 one for one: every name shows,
// and what is typed is the name.
//
//   WriteStr(1, 0, DisplayName(path), color);
//   std::string path;
//   if (!SystemName(line->Data, path))
//     MessageBox("Invalid character in name", mfError | mfOKButton);
#pragma once

#include <string>
#include <string_view>

// What a name shows of a character that code page 437 lacks, and of a
// byte that is no character in the locale: ■, which reads as a stand-in
// and, unlike "?", is no wildcard.
inline constexpr char kNamePlaceholder = '\xFE';

// systemName as drawn: each of its characters as its code page 437 byte,
// one kNamePlaceholder for each character the code page lacks (controls
// included) and for each byte the locale cannot decode.
std::string DisplayName(std::string_view systemName);

// Typed code page 437 text as the system spells it. False, with
// systemName empty, when the locale cannot encode one of its characters.
bool SystemName(std::string_view cp437, std::string& systemName);
