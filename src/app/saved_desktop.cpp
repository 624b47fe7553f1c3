#include "app/saved_desktop.h"

#include <algorithm>

#include "tui/widgets/desktop.h"

std::unique_ptr<TDesktop> ReadSavedDesktop(TStream& s,
                                           std::string_view signature,
                                           TStreamContext& context) {
  // As many bytes as the expected signature and its length byte take; the
  // first byte read is the length of the text read.
  std::string head(signature.size() + 1, '\0');
  s.ReadBytes(head.data(), head.size());
  if (!s.Ok() || static_cast<unsigned char>(head[0]) != signature.size() ||
      std::string_view(head).substr(1) != signature)
    return nullptr;
  s.SetContext(&context);
  std::unique_ptr<TDesktop> desktop = s.GetAs<TDesktop>();
  s.SetContext(nullptr);
  // Bytes after the desktop mean the file is not what was written.
  if (!s.Ok() || s.GetPos() != s.GetSize())
    return nullptr;
  return desktop;
}

bool WriteSavedDesktop(TStream& s,
                       std::string_view signature,
                       const TDesktop& desktop) {
  const std::string_view kept =
      signature.substr(0, std::min<size_t>(signature.size(), 255));
  s.Write8(static_cast<uint8_t>(kept.size()));
  s.WriteBytes(kept.data(), kept.size());
  s.Put(&desktop);
  return s.Ok();
}
