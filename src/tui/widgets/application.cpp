#include "tui/widgets/application.h"

#include "tui/widgets/desktop.h"

TApplication::TApplication(Terminal& terminal, const Parts& parts)
    : TProgram(terminal, parts) {}

void TApplication::HandleEvent(TEvent& event) {
  TProgram::HandleEvent(event);
  if (event.What != evCommand)
    return;
  switch (event.Message.Command) {
    case cmTile:
      Tile();
      break;
    case cmCascade:
      Cascade();
      break;
    default:
      return;
  }
  ClearEvent(event);
}

TRect TApplication::GetTileRect() {
  return Desktop != nullptr ? Desktop->GetExtent() : TRect();
}

void TApplication::Tile() {
  if (Desktop != nullptr)
    Desktop->Tile(GetTileRect());
}

void TApplication::Cascade() {
  if (Desktop != nullptr)
    Desktop->Cascade(GetTileRect());
}
