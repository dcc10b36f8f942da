// Fast DDS 2.9 (Debian's build) deletes an object of its RTPS writers through
// a pointer of another size when a DataWriter is deleted, which
// AddressSanitizer reports as new-delete-type-mismatch and aborts on. That
// one check is off for test programs that run a Fast DDS participant; every
// other check stays, and ASAN_OPTIONS from the environment still applies.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char * __asan_default_options()
{
  return "new_delete_type_mismatch=0";
}
#endif
