#include "dds/cdr_sertype.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <new>

#include <dds/ddsi/q_radmin.h>

// ThreadSanitizer: GCC says so with __SANITIZE_THREAD__, Clang with __has_feature.
#if defined(__SANITIZE_THREAD__)
#define QZ_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QZ_THREAD_SANITIZER 1
#endif
#endif
#if defined(QZ_THREAD_SANITIZER)
#include <sanitizer/tsan_interface.h>
#endif

namespace qz_dds
{

namespace
{

struct CdrSertype
{
  ddsi_sertype base;  // first, so a ddsi_sertype * is a CdrSertype *
  const rclcpp::detail::TypeOps * type;
};

// The bytes follow the struct in the same allocation.
struct CdrSerdata
{
  ddsi_serdata base;  // first, so a ddsi_serdata * is a CdrSerdata *
  std::size_t size;

  std::uint8_t * bytes()
  {
    return reinterpret_cast<std::uint8_t *>(this + 1);
  }
  const std::uint8_t * bytes() const
  {
    return reinterpret_cast<const std::uint8_t *>(this + 1);
  }
};
// The bytes start 8-aligned.
static_assert(sizeof(CdrSerdata) % 8 == 0);

const CdrSertype & sertype_of(const ddsi_sertype * type)
{
  return *reinterpret_cast<const CdrSertype *>(type);
}

const CdrSerdata * as_cdr(const ddsi_serdata * serdata)
{
  return reinterpret_cast<const CdrSerdata *>(serdata);
}

// nullptr when memory runs out; Cyclone treats that as a failed conversion.
CdrSerdata * allocate(const ddsi_sertype * type, ddsi_serdata_kind kind, std::size_t size)
{
  // The transmit path sends whole 4-byte words, so the bytes up to the next
  // multiple of 4 must exist (as zeros) though they are not the payload's.
  const std::size_t capacity = (size + 3) & ~std::size_t{3};
  void * memory = std::malloc(sizeof(CdrSerdata) + capacity);
  if (memory == nullptr) {
    return nullptr;
  }
  auto * serdata = static_cast<CdrSerdata *>(memory);
  std::memset(serdata->bytes() + size, 0, capacity - size);
  ddsi_serdata_init(&serdata->base, type, kind);
  // Keyless: every sample belongs to the one instance.
  serdata->base.hash = type->serdata_basehash;
  serdata->size = size;
  return serdata;
}

// --- serdata operations ---------------------------------------------------

bool serdata_eqkey(const ddsi_serdata *, const ddsi_serdata *)
{
  return true;
}

uint32_t serdata_size(const ddsi_serdata * serdata)
{
  return static_cast<uint32_t>(as_cdr(serdata)->size);
}

void serdata_free(ddsi_serdata * serdata)
{
#if defined(QZ_THREAD_SANITIZER)
  // A serdata's references are counted by inline atomics, ddsi_serdata_ref
  // and ddsi_serdata_unref: ThreadSanitizer sees them where our code calls
  // them, not inside the uninstrumented libddsc. So when the last reference
  // goes inside libddsc (dds_write dropping its own after a reader on another
  // thread took the sample and dropped the reader's), the free seems
  // unordered with that reader's reads. Acquiring on the count orders the
  // free after every release our ref and unref made, as the decrement does.
  // Nothing else needs this: creation, the history caches, delivery queues
  // and the sertype table hand serdata and sertypes between threads under
  // Cyclone's mutexes, which ThreadSanitizer sees.
  __tsan_acquire(&serdata->refc);
#endif
  std::free(serdata);
}

ddsi_serdata * serdata_from_ser(
  const ddsi_sertype * type, ddsi_serdata_kind kind, const nn_rdata * fragchain, std::size_t size)
{
  CdrSerdata * serdata = allocate(type, kind, size);
  if (serdata == nullptr) {
    return nullptr;
  }
  // Fragments arrive in order and may overlap; copy what each adds.
  std::size_t filled = 0;
  for (const nn_rdata * fragment = fragchain; fragment != nullptr && filled < size;
       fragment = fragment->nextfrag) {
    const std::size_t end = fragment->maxp1 < size ? fragment->maxp1 : size;
    if (end <= filled || fragment->min > filled) {
      continue;
    }
    const unsigned char * payload =
      NN_RMSG_PAYLOADOFF(fragment->rmsg, NN_RDATA_PAYLOAD_OFF(fragment));
    std::memcpy(serdata->bytes() + filled, payload + (filled - fragment->min), end - filled);
    filled = end;
  }
  serdata->size = filled;
  return &serdata->base;
}

ddsi_serdata * serdata_from_ser_iov(
  const ddsi_sertype * type, ddsi_serdata_kind kind, ddsrt_msg_iovlen_t niov,
  const ddsrt_iovec_t * iov, std::size_t size)
{
  CdrSerdata * serdata = allocate(type, kind, size);
  if (serdata == nullptr) {
    return nullptr;
  }
  std::size_t filled = 0;
  for (ddsrt_msg_iovlen_t i = 0; i < niov && filled < size; ++i) {
    const std::size_t part = iov[i].iov_len < size - filled ? iov[i].iov_len : size - filled;
    std::memcpy(serdata->bytes() + filled, iov[i].iov_base, part);
    filled += part;
  }
  serdata->size = filled;
  return &serdata->base;
}

ddsi_serdata * serdata_from_keyhash(const ddsi_sertype * type, const ddsi_keyhash *)
{
  CdrSerdata * serdata = allocate(type, SDK_KEY, 0);
  return serdata == nullptr ? nullptr : &serdata->base;
}

ddsi_serdata * serdata_from_sample(
  const ddsi_sertype * type, ddsi_serdata_kind kind, const void * sample)
{
  if (kind != SDK_DATA) {
    CdrSerdata * serdata = allocate(type, kind, 0);
    return serdata == nullptr ? nullptr : &serdata->base;
  }
  const auto & support = *sertype_of(type).type->support;
  try {
    const std::size_t size = support.max_serialized_size(sample);
    CdrSerdata * serdata = allocate(type, kind, size);
    if (serdata == nullptr) {
      return nullptr;
    }
    serdata->size = support.serialize_to(sample, serdata->bytes(), size);
    if (serdata->size == 0) {
      std::free(serdata);
      return nullptr;
    }
    return &serdata->base;
  } catch (const std::exception &) {
    // A message the codec refuses (a string with a NUL, ...): dds_write fails.
    return nullptr;
  }
}

ddsi_serdata * serdata_to_untyped(const ddsi_serdata * serdata)
{
  CdrSerdata * untyped = allocate(serdata->type, SDK_KEY, 0);
  if (untyped == nullptr) {
    return nullptr;
  }
  untyped->base.type = nullptr;
  return &untyped->base;
}

void serdata_to_ser(
  const ddsi_serdata * serdata, std::size_t offset, std::size_t size, void * buffer)
{
  std::memcpy(buffer, as_cdr(serdata)->bytes() + offset, size);
}

ddsi_serdata * serdata_to_ser_ref(
  const ddsi_serdata * serdata, std::size_t offset, std::size_t size, ddsrt_iovec_t * ref)
{
  ref->iov_base = const_cast<std::uint8_t *>(as_cdr(serdata)->bytes()) + offset;
  ref->iov_len = static_cast<ddsrt_iov_len_t>(size);
  return ddsi_serdata_ref(serdata);
}

void serdata_to_ser_unref(ddsi_serdata * serdata, const ddsrt_iovec_t *)
{
  ddsi_serdata_unref(serdata);
}

bool serdata_to_sample(const ddsi_serdata * serdata, void * sample, void **, void *)
{
  if (serdata->kind != SDK_DATA) {
    return true;
  }
  const CdrSerdata * cdr = as_cdr(serdata);
  return sertype_of(serdata->type).type->support->deserialize(cdr->bytes(), cdr->size, sample);
}

bool serdata_untyped_to_sample(const ddsi_sertype *, const ddsi_serdata *, void *, void **, void *)
{
  // No key fields to fill.
  return true;
}

std::size_t serdata_print(
  const ddsi_sertype *, const ddsi_serdata * serdata, char * buffer, std::size_t size)
{
  const int written = std::snprintf(buffer, size, "(%zu bytes of CDR)", as_cdr(serdata)->size);
  return written < 0 ? 0 : static_cast<std::size_t>(written);
}

void serdata_get_keyhash(const ddsi_serdata *, ddsi_keyhash * keyhash, bool)
{
  std::memset(keyhash->value, 0, sizeof(keyhash->value));
}

const ddsi_serdata_ops kSerdataOps = [] {
  ddsi_serdata_ops ops{};
  ops.eqkey = serdata_eqkey;
  ops.get_size = serdata_size;
  ops.from_ser = serdata_from_ser;
  ops.from_ser_iov = serdata_from_ser_iov;
  ops.from_keyhash = serdata_from_keyhash;
  ops.from_sample = serdata_from_sample;
  ops.to_ser = serdata_to_ser;
  ops.to_ser_ref = serdata_to_ser_ref;
  ops.to_ser_unref = serdata_to_ser_unref;
  ops.to_sample = serdata_to_sample;
  ops.to_untyped = serdata_to_untyped;
  ops.untyped_to_sample = serdata_untyped_to_sample;
  ops.free = serdata_free;
  ops.print = serdata_print;
  ops.get_keyhash = serdata_get_keyhash;
  return ops;
}();

// --- sertype operations ---------------------------------------------------

void sertype_free(ddsi_sertype * type)
{
  ddsi_sertype_fini(type);
  delete reinterpret_cast<CdrSertype *>(type);
}

// Samples are always ours: Cyclone never allocates or loans them, since
// everything is read with dds_takecdr.
void sertype_zero_samples(const ddsi_sertype *, void *, std::size_t) {}

void sertype_realloc_samples(
  void ** ptrs, const ddsi_sertype *, void *, std::size_t, std::size_t count)
{
  for (std::size_t i = 0; i < count; ++i) {
    ptrs[i] = nullptr;
  }
}

void sertype_free_samples(const ddsi_sertype *, void **, std::size_t, dds_free_op_t) {}

bool sertype_equal(const ddsi_sertype * a, const ddsi_sertype * b)
{
  return sertype_of(a).type == sertype_of(b).type;
}

uint32_t sertype_hash(const ddsi_sertype * type)
{
  return static_cast<uint32_t>(std::hash<const void *>{}(sertype_of(type).type));
}

std::size_t sertype_serialized_size(const ddsi_sertype * type, const void * sample)
{
  try {
    return sertype_of(type).type->support->max_serialized_size(sample);
  } catch (const std::exception &) {
    return SIZE_MAX;
  }
}

bool sertype_serialize_into(
  const ddsi_sertype * type, const void * sample, void * buffer, std::size_t size)
{
  try {
    return sertype_of(type).type->support->serialize_to(
             sample, static_cast<std::uint8_t *>(buffer), size) != 0;
  } catch (const std::exception &) {
    return false;
  }
}

const ddsi_sertype_ops kSertypeOps = [] {
  ddsi_sertype_ops ops{};
  ops.version = ddsi_sertype_v0;
  ops.free = sertype_free;
  ops.zero_samples = sertype_zero_samples;
  ops.realloc_samples = sertype_realloc_samples;
  ops.free_samples = sertype_free_samples;
  ops.equal = sertype_equal;
  ops.hash = sertype_hash;
  ops.get_serialized_size = sertype_serialized_size;
  ops.serialize_into = sertype_serialize_into;
  return ops;
}();

}  // namespace

ddsi_sertype * make_cdr_sertype(const rclcpp::detail::TypeOps & type)
{
  auto * sertype = new CdrSertype{};
  sertype->type = &type;
  ddsi_sertype_init_flags(
    &sertype->base, type.support->dds_name, &kSertypeOps, &kSerdataOps,
    DDSI_SERTYPE_FLAG_TOPICKIND_NO_KEY);
  // The type support writes XCDR1 only, as the ROS middlewares do.
  sertype->base.allowed_data_representation = DDS_DATA_REPRESENTATION_FLAG_XCDR1;
  return &sertype->base;
}

CdrView cdr_view(const ddsi_serdata * serdata)
{
  if (serdata->kind != SDK_DATA) {
    return CdrView{nullptr, 0};
  }
  const CdrSerdata * cdr = as_cdr(serdata);
  return CdrView{cdr->bytes(), cdr->size};
}

ddsi_serdata * make_cdr_serdata(
  const ddsi_sertype * type, const std::uint8_t * data, std::size_t size)
{
  CdrSerdata * serdata = allocate(type, SDK_DATA, size);
  if (serdata == nullptr) {
    return nullptr;
  }
  if (size != 0) {
    std::memcpy(serdata->bytes(), data, size);
  }
  return &serdata->base;
}

}  // namespace qz_dds
