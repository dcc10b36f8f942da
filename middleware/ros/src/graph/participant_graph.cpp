/*
 * Keeps one ParticipantGraph per context instance id in a process-wide map of weak pointers.
 * acquire returns the live graph or builds a new one in place of an expired entry. All users of a
 * context therefore share one graph, and the release by its last owner destroys it.
 */
#include "graph/participant_graph.hpp"

#include <cstdint>
#include <map>
#include <mutex>

namespace qz_graph
{

namespace
{

std::mutex & registry_mutex()
{
  static std::mutex mutex;
  return mutex;
}

// Live participants by context instance; weak so the last user deletes it.
std::map<std::uint64_t, std::weak_ptr<ParticipantGraph>> & registry()
{
  static auto * participants = new std::map<std::uint64_t, std::weak_ptr<ParticipantGraph>>();
  return *participants;
}

}  // namespace

std::shared_ptr<ParticipantGraph> ParticipantGraph::acquire(const qz_rcl::RclContext & settings)
{
  std::lock_guard<std::mutex> lock(registry_mutex());
  auto & entry = registry()[settings.instance_id];
  if (auto existing = entry.lock()) {
    return existing;
  }
  // The constructor is private, so std::make_shared cannot be used here.
  std::shared_ptr<ParticipantGraph> created(new ParticipantGraph(settings));
  entry = created;
  return created;
}

ParticipantGraph::ParticipantGraph(const qz_rcl::RclContext & settings)
: participant_(settings), census_(participant_.participant()), graph_(participant_)
{
}

}  // namespace qz_graph
