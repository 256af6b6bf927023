/*
 * Reads single encrypted picture records of the image file and writes large replacement files. A
 * record is an 8-byte little-endian length field followed by `len` cipher bytes; CheckImageRecord
 * validates it against the file before ReadImageRecord allocates and decrypts. On output,
 * TempFileOutput fills 1 MiB buffers and hands full ones to a BackgroundWriter thread, while large
 * writes and range copies go straight to the file at the offset after everything handed over.
 * finish, then commit or discard, end its use, and every write path throws IoError on failure.
 */
#include "store/ImageRecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

#include "store/FileIo.h"

namespace gd {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path) {
  // errno must still hold the failing call's value here, so callers that make other calls first
  // save and restore it.
  throw IoError(what + " " + path.string() + ": " + std::strerror(errno));
}

constexpr std::size_t kOutputBuffer = std::size_t{1} << 20;
// Writeback of a big temporary is started every this many bytes, so the final flush is short.
constexpr uint64_t kWritebackStep = uint64_t{32} << 20;

}  // namespace

// --- Input ------------------------------------------------------------------------------------

RecordCheck CheckImageRecord(InputFile& file, int64_t pos, int64_t len) {
  // A negative position or length marks an item without a record, which is not an error in the
  // file.
  if (pos < 0 || len < 0) return RecordCheck::NoRecord;
  // The cipher output is 8 + 16k bytes: a len of 40 passes (k = 2), while 30 is Malformed.
  if (len < 8 || (len - 8) % 16 != 0) return RecordCheck::Malformed;
  const uint64_t size = file.size();
  // The test uses subtraction from the file size, so pos + 8 + len cannot overflow. With size 100
  // and pos 50, len may be at most 42.
  if (static_cast<uint64_t>(pos) > size || size - static_cast<uint64_t>(pos) < 8 ||
      static_cast<uint64_t>(len) > size - static_cast<uint64_t>(pos) - 8)
    return RecordCheck::BeyondEnd;
  uint8_t field[8];
  if (!file.readExactly(static_cast<uint64_t>(pos), field, 8)) return RecordCheck::BeyondEnd;
  if (static_cast<int64_t>(GetLE64(field)) != len) return RecordCheck::Mismatch;
  return RecordCheck::Ok;
}

const char* RecordCheckText(RecordCheck check) {
  switch (check) {
    case RecordCheck::Ok: return "";
    case RecordCheck::NoRecord: return "The picture is not in the image file";
    case RecordCheck::Malformed: return "The picture's record in the image file is damaged";
    case RecordCheck::BeyondEnd: return "The picture's record lies beyond the end of the image file";
    case RecordCheck::Mismatch: return "The picture's record in the image file does not match the item";
  }
  return "";
}

std::optional<Bytes> ReadImageRecord(InputFile& file, int64_t pos, int64_t len, std::u16string_view password,
                                     std::string* why) {
  const RecordCheck check = CheckImageRecord(file, pos, len);
  if (check != RecordCheck::Ok) {
    if (why) *why = RecordCheckText(check);
    return std::nullopt;
  }
  // This is allocated only after the check, so a damaged header cannot ask for more memory than
  // the file holds.
  Bytes buf(static_cast<std::size_t>(len));
  // The read skips the 8-byte length field, so buf holds just the `len` cipher bytes.
  if (!file.readExactly(static_cast<uint64_t>(pos) + 8, buf.data(), buf.size())) {
    if (why) *why = RecordCheckText(RecordCheck::BeyondEnd);
    return std::nullopt;
  }
  if (!DecryptWithPasswordInPlace(buf, password)) {
    if (why) *why = RecordCheckText(RecordCheck::Malformed);
    return std::nullopt;
  }
  return buf;
}

// --- Output -----------------------------------------------------------------------------------

void WriteRecordBytes(int fd, const uint8_t* p, std::size_t n, int64_t pos, const std::filesystem::path& path) {
  std::size_t done = 0;
  while (done < n) {
    // pwrite at an explicit offset leaves the descriptor's file position alone, so the background
    // thread and the caller's direct writes never disturb each other. After a short write the loop
    // resumes at the right offset.
    const ssize_t w = ::pwrite(fd, p + done, n - done, static_cast<off_t>(pos + static_cast<int64_t>(done)));
    if (w < 0) {
      if (errno == EINTR) continue;
      const int saved = errno;
      // Leave no half record behind.
      if (::ftruncate(fd, static_cast<off_t>(pos)) != 0) { /* the record stays unreferenced */ }
      errno = saved;
      Fail("Cannot write", path);
    }
    done += static_cast<std::size_t>(w);
  }
}

void CopyFileRange(int inFd, uint64_t inPos, int outFd, uint64_t outPos, uint64_t n, const std::filesystem::path& in,
                   const std::filesystem::path& out) {
  bool kernel = true;
  while (n > 0 && kernel) {
    off_t a = static_cast<off_t>(inPos), b = static_cast<off_t>(outPos);
    // a and b are local copies whose updates by the kernel are discarded; the positions advance by
    // c below instead. Each call asks for at most 1 GiB.
    const ssize_t c = ::copy_file_range(inFd, &a, outFd, &b, static_cast<std::size_t>(std::min<uint64_t>(n, 1u << 30)), 0);
    if (c < 0) {
      if (errno == EINTR) continue;
      // These errors mean the kernel cannot copy between this pair of descriptors (EXDEV, for
      // example, for different file systems). The remainder goes through the buffered loop,
      // starting where the kernel copy stopped.
      if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EBADF) {
        kernel = false;
        break;
      }
      Fail("Cannot copy to", out);
    }
    // Zero means the input ended before n bytes were copied, which is reported as EIO.
    if (c == 0) {
      errno = EIO;
      Fail("Unexpected end of", in);
    }
    inPos += static_cast<uint64_t>(c);
    outPos += static_cast<uint64_t>(c);
    n -= static_cast<uint64_t>(c);
  }
  if (n == 0) return;
  // The buffer is sized min(n, 1 MiB), so a short remainder does not allocate a full buffer.
  Bytes buf(static_cast<std::size_t>(std::min<uint64_t>(n, kOutputBuffer)));
  while (n > 0) {
    const std::size_t piece = static_cast<std::size_t>(std::min<uint64_t>(n, buf.size()));
    ssize_t r;
    do r = ::pread(inFd, buf.data(), piece, static_cast<off_t>(inPos));
    while (r < 0 && errno == EINTR);
    if (r < 0) Fail("Cannot read", in);
    if (r == 0) {
      errno = EIO;
      Fail("Unexpected end of", in);
    }
    WriteRecordBytes(outFd, buf.data(), static_cast<std::size_t>(r), static_cast<int64_t>(outPos), out);
    inPos += static_cast<uint64_t>(r);
    outPos += static_cast<uint64_t>(r);
    n -= static_cast<uint64_t>(r);
  }
}

// Writes buffers handed over by TempFileOutput on a thread of its own, one at a time, and
// starts the kernel's writeback of what was written so that the final flush is short.
class BackgroundWriter {
 public:
  // thread_ is declared last, so it starts only after every other member is initialised; members
  // are initialised in declaration order.
  BackgroundWriter(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)), thread_([this] { run(); }) {}
  // run() exits only once no job is pending, so a submitted buffer is still written before the
  // join.
  ~BackgroundWriter() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  // Hands over n bytes for `offset`; waits while the previous buffer is still being written,
  // so that on return that one may be filled again. Throws the error of an earlier write.
  void submit(const uint8_t* p, std::size_t n, uint64_t offset) {
    std::unique_lock<std::mutex> lock(m_);
    // There is a single job slot: the previous job must be finished before it can be refilled.
    cv_.wait(lock, [this] { return !busy_; });
    // An earlier failure is thrown here and the new buffer is not accepted.
    rethrow();
    // Only the pointer is stored, so the caller must leave the buffer untouched until the next
    // submit or wait returns.
    job_ = {p, n, offset};
    busy_ = true;
    cv_.notify_all();
  }
  // Waits until everything handed over is written. Throws a write error.
  void wait() {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait(lock, [this] { return !busy_; });
    rethrow();
  }

 private:
  struct Job {
    const uint8_t* p = nullptr;
    std::size_t n = 0;
    uint64_t offset = 0;
  };
  // The error is cleared, so it is thrown only once.
  void rethrow() {
    if (error_) {
      auto e = error_;
      error_ = nullptr;
      std::rethrow_exception(e);
    }
  }
  void run() {
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [this] { return busy_ || stop_; });
        // stop_ with no pending job ends the thread; a pending job is always written first.
        if (!busy_) return;
        // The job is copied under the lock and written without it, so submit and wait can block
        // meanwhile.
        job = job_;
      }
      try {
        WriteRecordBytes(fd_, job.p, job.n, static_cast<int64_t>(job.offset), path_);
        const uint64_t end = job.offset + job.n;
        // writeback_ is used only by this thread. With the 32 MiB step, a job ending at 33 MiB
        // starts writeback of [0, 33 MiB) and moves writeback_ to 33 MiB.
        if (end - writeback_ >= kWritebackStep) {
          // A hint only: the kernel starts writing these pages out while the work goes on.
          ::sync_file_range(fd_, static_cast<off_t>(writeback_), static_cast<off_t>(end - writeback_),
                            SYNC_FILE_RANGE_WRITE);
          writeback_ = end;
        }
      } catch (...) {
        std::lock_guard<std::mutex> lock(m_);
        error_ = std::current_exception();
      }
      {
        std::lock_guard<std::mutex> lock(m_);
        busy_ = false;
      }
      cv_.notify_all();
    }
  }

  int fd_;
  std::filesystem::path path_;
  std::mutex m_;
  std::condition_variable cv_;
  Job job_;
  bool busy_ = false;
  bool stop_ = false;
  std::exception_ptr error_;
  uint64_t writeback_ = 0;
  std::thread thread_;
};

TempFileOutput::TempFileOutput(std::filesystem::path target, std::filesystem::path temp)
    : target_(std::move(target)), temp_(std::move(temp)) {
  // O_TRUNC overwrites any temporary left from an earlier run.
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) Fail("Cannot create", temp_);
  // The second buffer and the writer thread appear only on the first drain, so a small file never
  // starts a thread.
  bufs_[0].reset(new uint8_t[kOutputBuffer]);
  buf_ = bufs_[0].get();
}

TempFileOutput::~TempFileOutput() {
  if (!committed_) discard();
}

void TempFileOutput::drain() {
  // An empty buffer hands over nothing, which lets copyFrom call this unconditionally.
  if (used_ == 0) return;
  if (!writer_) {
    writer_ = std::make_unique<BackgroundWriter>(fd_, temp_);
    bufs_[1].reset(new uint8_t[kOutputBuffer]);
  }
  // flushed_ advances now, before the write is done: later writes go past this range, so they
  // never overlap it.
  writer_->submit(buf_, used_, flushed_);
  flushed_ += used_;
  used_ = 0;
  // submit returns only once the previous job is finished, so the other buffer is free to be
  // filled.
  buf_ = buf_ == bufs_[0].get() ? bufs_[1].get() : bufs_[0].get();
}

void TempFileOutput::waitForWriter() {
  if (writer_) writer_->wait();
}

void TempFileOutput::write(const void* data, std::size_t n) {
  if (finished_) throw IoError("Write after the end of " + temp_.string());
  const auto* p = static_cast<const uint8_t*>(data);
  // With 900 KiB used and n = 200 KiB, the full buffer is handed over first and the data goes into
  // the fresh one.
  if (used_ + n > kOutputBuffer) drain();
  // Data of 1 MiB or more is written on the caller's thread at flushed_. Either the buffer was
  // just drained or it was empty, so this range lies past everything handed over.
  if (n >= kOutputBuffer) {
    WriteRecordBytes(fd_, p, n, static_cast<int64_t>(flushed_), temp_);
    flushed_ += n;
  } else if (n > 0) {
    std::memcpy(buf_ + used_, p, n);
    used_ += n;
  }
  pos_ += n;
}

uint8_t* TempFileOutput::claim(std::size_t n) {
  // n is capped at 256 KiB; after a drain the buffer is empty, so the claimed span always fits.
  if (finished_ || n > kOutputBuffer / 4) throw IoError("Cannot write " + temp_.string());
  if (used_ + n > kOutputBuffer) drain();
  // The pointer goes into the current buffer, which the next call may hand to the writer.
  uint8_t* p = buf_ + used_;
  used_ += n;
  pos_ += n;
  return p;
}

void TempFileOutput::copyFrom(int inFd, uint64_t inPos, uint64_t n, const std::filesystem::path& inPath) {
  if (finished_) throw IoError("Write after the end of " + temp_.string());
  // Buffered bytes get their file offset first, so the copied range follows them.
  drain();
  // Other ranges may still be in the writer's hands; this one does not overlap them.
  CopyFileRange(inFd, inPos, fd_, flushed_, n, inPath, temp_);
  flushed_ += n;
  pos_ += n;
}

void TempFileOutput::finish() {
  if (finished_) return;
  // The writer finishes, the rest is written here, and the thread is joined before fsync, so every
  // write precedes the flush.
  waitForWriter();
  if (used_ > 0) {
    WriteRecordBytes(fd_, buf_, used_, static_cast<int64_t>(flushed_), temp_);
    flushed_ += used_;
    used_ = 0;
  }
  writer_.reset();
  if (::fsync(fd_) != 0) Fail("Cannot flush", temp_);
  // fd_ is set to -1 even when close fails, so discard does not close it again.
  if (::close(fd_) != 0) {
    fd_ = -1;
    Fail("Cannot close", temp_);
  }
  fd_ = -1;
  finished_ = true;
}

void TempFileOutput::commit() {
  finish();
  // rename replaces the target in one step. committed_ then stops the destructor from unlinking
  // the temporary's name.
  if (::rename(temp_.c_str(), target_.c_str()) != 0) Fail("Cannot replace", target_);
  committed_ = true;
  // Syncing the directory makes the rename itself durable. Failures are ignored because the rename
  // has already happened.
  const std::filesystem::path dir = target_.has_parent_path() ? target_.parent_path() : std::filesystem::path(".");
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

void TempFileOutput::discard() {
  writer_.reset();  // joins the writer before its file is closed
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  finished_ = true;
  // After a commit the temporary's name belongs to the target, so it is not unlinked.
  if (!committed_) ::unlink(temp_.c_str());
}

std::filesystem::path ImageRewriteTempOf(const std::filesystem::path& imageFile) {
  std::filesystem::path t = imageFile;
  t.replace_extension(".$$$");
  return t;
}

}  // namespace gd
