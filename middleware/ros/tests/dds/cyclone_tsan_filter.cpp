// ThreadSanitizer builds only, compiled without instrumentation.
//
// Cyclone DDS comes uninstrumented: ThreadSanitizer sees none of its loads,
// stores and atomics, only the libc calls it makes (malloc, free, memcpy,
// strcmp, sendmsg, recvmsg, pthread mutexes), which the sanitizer intercepts.
// A race between two such calls pits two of Cyclone's accesses to its own
// memory against each other without the atomics that order them (its
// garbage collector, receive buffers, entity lifetimes): it says nothing
// about this program. Those reports are dropped here. A report where either
// access is our code, or a libc call our code made, still counts.
//
// A suppressions file cannot say this: a pattern matches any frame of either
// stack, and libddsc's internal functions have no symbols, so the one name
// that covers them is the library's, which would also hide races in our code
// running under a Cyclone call (listeners, the sertype, dds_write).
//
// It overrides the runtime's weak hook for reports, __tsan::OnReport, and
// reads a report through the runtime's interface for debuggers. The
// sanitizer's own frames (the interceptors) are told apart by their library,
// as with GCC's shared runtime; with a runtime linked into the program
// (Clang's) there is nothing to tell them by, and nothing is dropped.
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

extern "C" {
int __tsan_get_report_data(
  void * report, const char ** description, int * count, int * stack_count, int * mop_count,
  int * loc_count, int * mutex_count, int * thread_count, int * unique_tid_count,
  void ** sleep_trace, std::uintptr_t trace_size);
int __tsan_get_report_mop(
  void * report, std::uintptr_t idx, int * tid, void ** addr, int * size, int * write, int * atomic,
  void ** trace, std::uintptr_t trace_size);
}

namespace __tsan
{
struct ReportDesc;
bool OnReport(const ReportDesc * report, bool suppressed);
}  // namespace __tsan

namespace
{

// The addresses one loaded object maps.
struct Image
{
  std::uintptr_t begin = 0;
  std::uintptr_t end = 0;

  bool holds(const void * address) const
  {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    return begin <= at && at < end;
  }
};

Image image_holding(const void * address)
{
  struct Search
  {
    std::uintptr_t address;
    Image found;
  } search{reinterpret_cast<std::uintptr_t>(address), {}};
  dl_iterate_phdr(
    [](dl_phdr_info * object, std::size_t, void * data) {
      auto & search = *static_cast<Search *>(data);
      Image image{UINTPTR_MAX, 0};
      for (int i = 0; i < object->dlpi_phnum; ++i) {
        const ElfW(Phdr) & segment = object->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD) {
          const std::uintptr_t begin = object->dlpi_addr + segment.p_vaddr;
          image.begin = std::min(image.begin, begin);
          image.end = std::max(image.end, begin + segment.p_memsz);
        }
      }
      if (!image.holds(reinterpret_cast<const void *>(search.address))) {
        return 0;
      }
      search.found = image;
      return 1;
    },
    &search);
  return search.found;
}

struct Images
{
  Image sanitizer;
  Image cyclone;
};

const int kInThisProgram = 0;

// Found at start-up, before any thread of the test runs.
const Images kImages = [] {
  Images images;
  images.sanitizer = image_holding(dlsym(RTLD_DEFAULT, "__tsan_get_report_mop"));
  if (images.sanitizer.holds(&kInThisProgram)) {
    return Images{};
  }
  images.cyclone = image_holding(dlsym(RTLD_DEFAULT, "dds_create_participant"));
  return images;
}();

// The access was made by libddsc: its first frame outside the sanitizer is.
bool made_by_cyclone(void * report, std::uintptr_t mop)
{
  constexpr std::uintptr_t kFrames = 8;
  void * trace[kFrames] = {};
  int tid = 0;
  void * address = nullptr;
  int size = 0;
  int write = 0;
  int atomic = 0;
  if (!__tsan_get_report_mop(report, mop, &tid, &address, &size, &write, &atomic, trace, kFrames)) {
    return false;
  }
  for (const void * frame : trace) {
    if (frame == nullptr) {
      return false;
    }
    if (!kImages.sanitizer.holds(frame)) {
      return kImages.cyclone.holds(frame);
    }
  }
  return false;
}

}  // namespace

bool __tsan::OnReport(const ReportDesc * report, bool suppressed)
{
  if (suppressed) {
    return true;
  }
  void * opaque = const_cast<ReportDesc *>(report);
  const char * description = nullptr;
  int count = 0;
  int stacks = 0;
  int mops = 0;
  int locations = 0;
  int mutexes = 0;
  int threads = 0;
  int unique_threads = 0;
  void * sleep = nullptr;
  if (!__tsan_get_report_data(
        opaque, &description, &count, &stacks, &mops, &locations, &mutexes, &threads,
        &unique_threads, &sleep, 1)) {
    return false;
  }
  return description != nullptr && std::strcmp(description, "data-race") == 0 && mops == 2 &&
         made_by_cyclone(opaque, 0) && made_by_cyclone(opaque, 1);
}
