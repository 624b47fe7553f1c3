#pragma once

#include <vector>

#include "catalog/file_failure.h"

// Keeps every reported failure as its message box text.
class RecordingSink : public FailureSink {
 public:
  void Report(const FileFailure& failure) override {
    messages.push_back(FailureMessage(failure));
  }
  std::vector<std::string> messages;
};
