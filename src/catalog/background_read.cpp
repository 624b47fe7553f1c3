#include "catalog/background_read.h"

#include <cerrno>
#include <new>
#include <utility>

#include "platform/file_paths.h"
#include "platform/processors.h"


BackgroundRead::BackgroundRead(FileSystem& files,
                               std::string name,
                               int fd,
                               off_t size,
                               std::size_t firstRows)
    : files_(files),
      name_(std::move(name)),
      fd_(fd),
      size_(size),
      firstRows_(firstRows),
      thread_([this] { Run(); }) {}

BackgroundRead::~BackgroundRead() {
  Stop();
  thread_.join();
}

BackgroundRead::Stage BackgroundRead::Now() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return stage_;
}

BackgroundRead::Stage BackgroundRead::WaitPast(
    Stage stage,
    std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait_for(lock, timeout, [&] { return stage_ > stage; });
  return stage_;
}

BackgroundRead::Result BackgroundRead::TakeResult() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return std::move(result_);
}

void BackgroundRead::Run() {
  const auto enter = [this](Stage stage) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stage_ = stage;
    }
    changed_.notify_all();
  };
  // The thread that answers keys and draws the first rows comes first.
  LowerThreadPriority();
  Result result;
  bool open = true;  // fd is still to be closed here
  try {
    // The first pass only looks: a failure in it comes again in the read.
    FirstRows first;
    ReadProgress picking(
        files_,
        [this](uint64_t done, uint64_t) {
          done_ = done;
          return !stop_;
        },
        static_cast<uint64_t>(size_));
    SelectFirstRows(picking, fd_, size_, firstRows_, stop_, first);
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      first_ = std::move(first);
    }
    enter(Stage::FirstRows);
    FailureList failures;
    const FileContext context{
        files_, failures, {}, [this](uint64_t done, uint64_t) {
          done_ = static_cast<uint64_t>(size_) + done;
          return !stop_;
        }};
    if (files_.Seek(fd_, 0) != 0) {
      failures.Report({std::string(kReadErrorText), name_,
                       ErrorText(errno), {}});
      result.Rows = std::make_unique<FileOrderCollection>();
    } else {
      open = false;
      result.Rows =
          ReadOpenCatalogFile(name_, fd_, size_, context, &result.Notes);
    }
    result.Failures = std::move(failures.Kept);
  } catch (const std::bad_alloc&) {
    result = Result();
    result.Failures.push_back({std::string(kNoMemoryText), name_, {}, {}});
  }
  if (open)
    files_.Close(fd_);
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    result_ = std::move(result);
  }
  enter(Stage::Done);
}
