// Whole-file reads over a file descriptor: the kind of file is checked on the descriptor that is
// read, so a path swapped between the check and the read cannot slip a folder or a device in.
#include "com/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <stdexcept>

#include "com/fault.h"

namespace winsim {
namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int Get() const { return fd_; }

 private:
  int fd_;
};

template <class Bytes>
HostFileRead Read(const std::string& hostPath, Bytes& bytes, uint64_t maxBytes) {
  bytes.clear();
  if (hostPath.empty()) return HostFileRead::Missing;
  // Non-blocking, so that opening a pipe does not wait for a writer; the check below refuses it.
  const Descriptor file(open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.Get() < 0) return errno == EISDIR ? HostFileRead::NotAFile : HostFileRead::Missing;
  struct stat info {};
  if (fstat(file.Get(), &info) != 0) return HostFileRead::ReadFailed;
  if (!S_ISREG(info.st_mode)) return HostFileRead::NotAFile;
  if (static_cast<uint64_t>(info.st_size) > maxBytes) return HostFileRead::TooLarge;
  try {
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t filled = 0;
    for (;;) {
      if (filled == bytes.size()) {
        // The file may have grown since its size was taken: look for more, within the limit.
        if (bytes.size() >= maxBytes) {
          char probe;
          const ssize_t more = read(file.Get(), &probe, 1);
          if (more < 0 && errno != EINTR) return HostFileRead::ReadFailed;
          if (more > 0) return HostFileRead::TooLarge;
          if (more == 0) break;
          continue;
        }
        bytes.resize(std::min<uint64_t>(maxBytes, bytes.size() + 65536));
      }
      if (Fault("ReadFile") != 0) return HostFileRead::ReadFailed;
      const ssize_t got = read(file.Get(), &bytes[filled], bytes.size() - filled);
      if (got < 0) {
        if (errno == EINTR) continue;
        return HostFileRead::ReadFailed;
      }
      if (got == 0) break;  // the end, also of a file cut short since its size was taken
      filled += static_cast<size_t>(got);
    }
    bytes.resize(filled);
  } catch (const std::bad_alloc&) {
    return HostFileRead::TooLarge;
  } catch (const std::length_error&) {
    return HostFileRead::TooLarge;
  }
  return HostFileRead::Ok;
}

}  // namespace

HostFileRead ReadHostFile(const std::string& hostPath, std::string& bytes, uint64_t maxBytes) {
  const HostFileRead result = Read(hostPath, bytes, maxBytes);
  if (result != HostFileRead::Ok) bytes.clear();
  return result;
}

HostFileRead ReadHostFile(const std::string& hostPath, std::vector<uint8_t>& bytes, uint64_t maxBytes) {
  const HostFileRead result = Read(hostPath, bytes, maxBytes);
  if (result != HostFileRead::Ok) bytes.clear();
  return result;
}

}  // namespace winsim
