#pragma once

#include <vector>

#include "catalog/file_failure.h"

// Keeps every reported failure as its message box text, and what the
// program tells apart.
class RecordingSink : public FailureSink {
 public:
  void Report(const FileFailure& failure) override {
    messages.push_back(FailureMessage(failure));
  }
  void Inform(const std::string& text) override { notices.push_back(text); }
  std::vector<std::string> messages;
  std::vector<std::string> notices;
};
