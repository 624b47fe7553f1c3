#include "catalog/file_failure.h"

std::string FailureMessage(const FileFailure& failure) {
  std::string text = "\x03" + failure.Text + "\r\r\x03" + failure.FileName;
  if (!failure.KeptCopy.empty()) {
    text += "\r\r\x03Old content kept in\r\x03" + failure.KeptCopy;
  }
  return text;
}
