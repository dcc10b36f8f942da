#pragma once
// DDS must not leave loopback: a benchmark driver started outside the
// loopback-only namespace runs itself again through `script`
// (scripts/in-netns), which marks the namespace in QZ_IN_NETNS.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace qz_bench {

// Returns only inside the namespace; false when re-entering failed.
inline bool EnterLoopbackNamespace(const char* script, int argc, char** argv) {
  if (std::getenv("QZ_IN_NETNS") != nullptr) return true;
  std::vector<char*> args{const_cast<char*>(script)};
  for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  execv(script, args.data());
  std::perror("could not enter the loopback namespace");
  return false;
}

}  // namespace qz_bench
