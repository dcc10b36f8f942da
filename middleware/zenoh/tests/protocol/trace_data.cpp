/*
 * Reads a captured trace file named by its scenario from QZ_TRACE_DIR into batches. Each line
 * starting with "batch " opens a new Batch from its columns, and each line indented by two spaces
 * adds an annotation to the latest batch. Any other line is skipped. kScenarios lists the names
 * the trace tests load.
 */
#include "trace_data.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "describe.hpp"

namespace zenoh::proto::test {

// Each name is the stem of a "<name>.trace" file under QZ_TRACE_DIR.
const std::vector<const char*> kScenarios = {"a_handshake_close",
                                             "b1_client_sub_peer_put",
                                             "b2_peer_sub_client_put",
                                             "c1_client_get_peer_queryable",
                                             "c2_peer_get_client_queryable_complete",
                                             "d1_client_get_peer_reply_err",
                                             "e_keepalive_idle",
                                             "f_client_token_and_delete",
                                             "g_client_delete",
                                             "h_peer_connects_to_peer",
                                             "i_pico_clients_vs_notes_peer",
                                             "j_probe_pico_listener",
                                             "k_client_publisher_interest",
                                             "l_client_querier_interest",
                                             "m_client_liveliness_sub_get",
                                             "n_pico_pub_querier_vs_notes_peer",
                                             "o_client_put_with_timestamp"};

std::vector<Batch> load_trace(const std::string& name) {
  std::ifstream in(std::string(QZ_TRACE_DIR) + "/" + name + ".trace");
  // A missing file throws rather than giving an empty trace.
  if (!in) throw std::runtime_error("cannot open trace " + name);
  std::vector<Batch> batches;
  std::string line;
  while (std::getline(in, line)) {
    // rfind with position 0 only matches at the start, so this is a prefix test.
    if (line.rfind("batch ", 0) == 0) {
      std::istringstream cols(line.substr(6));
      std::string t, stream, dir, hexdata;
      // The hex column must be a single whitespace-free token; its columns become Batch::where.
      cols >> t >> stream >> dir >> hexdata;
      batches.push_back({t + " " + stream + " " + dir, unhex(hexdata), {}});
    } else if (line.rfind("  ", 0) == 0 && !batches.empty()) {
      batches.back().expected.push_back(line.substr(2));
    }
  }
  return batches;
}

}  // namespace zenoh::proto::test
