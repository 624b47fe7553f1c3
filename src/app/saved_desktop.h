// The settings file: one length byte and the program's signature, then
// the desktop as one object of the object stream, its catalog windows
// under their own type. Only the windows' places and file names are in it,
// never a catalog's rows.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "tui/objects/stream.h"

class TDesktop;

// The desktop a settings stream holds, or null unless the signature is
// exactly signature, the desktop reads without any error, nothing follows
// it and the stream's status is still good. context goes to the loaders of the
// program's own windows.
std::unique_ptr<TDesktop> ReadSavedDesktop(TStream& s,
                                           std::string_view signature,
                                           TStreamContext& context);

// The bytes of a settings file for desktop; false when the desktop could
// not be written.
bool WriteSavedDesktop(TStream& s,
                       std::string_view signature,
                       const TDesktop& desktop);
