// Locales for the length of a scope, set as the terminal backend sets
// LC_CTYPE from the environment at start; the one before comes back after.
#pragma once

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace test {

class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name)
      : saved_(std::setlocale(LC_CTYPE, nullptr)),
        set_(std::setlocale(LC_CTYPE, name) != nullptr) {}
  ~ScopedLocale() { std::setlocale(LC_CTYPE, saved_.c_str()); }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

  // False when this machine has no such locale; LC_CTYPE is unchanged.
  bool Set() const { return set_; }

 private:
  std::string saved_;
  bool set_;
};

// Latin-1, a single-byte locale that is not ASCII, which machines seldom
// have installed: built with localedef into a directory of its own and
// found there through LOCPATH.
class Latin1Locale {
 public:
  Latin1Locale() {
    const std::string build = "localedef -i C -f ISO-8859-1 " + dir_.Path() +
                              "/C.ISO-8859-1 >/dev/null 2>&1";
    if (std::system(build.c_str()) != 0)
      return;
    if (const char* path = std::getenv("LOCPATH"))
      savedPath_ = path;
    ::setenv("LOCPATH", dir_.Path().c_str(), 1);
    locale_.emplace("C.ISO-8859-1");
  }
  ~Latin1Locale() {
    if (!locale_)
      return;
    locale_.reset();
    if (savedPath_)
      ::setenv("LOCPATH", savedPath_->c_str(), 1);
    else
      ::unsetenv("LOCPATH");
  }
  Latin1Locale(const Latin1Locale&) = delete;
  Latin1Locale& operator=(const Latin1Locale&) = delete;

  // False where localedef cannot build it; LC_CTYPE is unchanged then.
  bool Set() const { return locale_ && locale_->Set(); }

 private:
  TempDir dir_;
  std::optional<std::string> savedPath_;
  std::optional<ScopedLocale> locale_;
};

}  // namespace test
