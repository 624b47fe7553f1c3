// The rules that typed file names and map codes must pass, for the input
// lines' validators to call.
#pragma once

#include <bitset>
#include <string>
#include <string_view>

#include "catalog/catalog_collections.h"

// The 79 characters a file name may hold: letters, digits and
// ! # $ % & ' ( ) - . @ ^ _ ` { } ~
extern const std::bitset<256> FileNameChars;

// The edit rule while a file name is typed: upper-cases text in place and
// accepts it when every character is in FileNameChars.
bool AcceptFileNameInput(std::string& text);
// The edit rule while a map code is typed: upper-cases text in place and
// accepts every text.
bool AcceptMapCodeInput(std::string& text);

// NAME or NAME.EXT of allowed characters, one full stop at most, a name of
// 1 to 8 and an extension of at most 3 characters; tested as given.
bool IsValidFileName(std::string_view text);

// A map code, once normalised (B7 is B07): with no map list, or an empty
// one, a capital letter and two digits; otherwise a code the list holds.
bool IsValidMapCode(std::string_view text, const MapList* mapList);
