/* The independent baseline of the benchmarks: plain Cyclone DDS, its C API
 * only, with the type code idlc generates for std_msgs/msg/String. It meets
 * ROS endpoints of that type on a ROS topic ("rt/<name>").
 *
 *   plain_cyclone sub  TOPIC DEPTH COUNT        reads until COUNT arrived or the stream went idle
 *   plain_cyclone pub  TOPIC DEPTH SIZE COUNT   writes COUNT messages back to back once matched
 *   plain_cyclone echo IN OUT                   writes every message from IN back on OUT
 *   plain_cyclone ping OUT IN SIZE COUNT        COUNT round trips through an echo
 *   plain_cyclone hold KIND MAX                 creates entities until DDS refuses one
 *   plain_cyclone fanout N                      N writers and N readers on one topic
 *   plain_cyclone churn KIND COUNT              creates and deletes COUNT writers or readers
 *   plain_cyclone pace TOPIC DEPTH SIZE COUNT HZ
 *                                               writes COUNT messages at HZ a second once matched
 *   plain_cyclone flood TOPIC SIZE SECONDS      writes back to back for SECONDS once matched
 *   plain_cyclone fair PACED_TOPIC COUNT FLOOD_TOPIC...
 *                                               reads a paced stream (as sub) beside floods
 *
 * DEPTH is "all" (KEEP_ALL) or a KEEP_LAST depth; everything is RELIABLE and
 * VOLATILE but the flood writer and fair's flood readers, which are
 * BEST_EFFORT KEEP_LAST 10. Each message's data is "s" and a 15-digit
 * sequence number, padded with 'x' to SIZE bytes (at least 16). Times are
 * CLOCK_MONOTONIC nanoseconds, shared by every process on the machine. Each
 * mode prints "ready" once its entities exist and one "result ..." line at
 * the end; sub prints "matched" when its first writer matched, flood
 * "flooding" when it starts writing.
 *
 * hold, fanout and churn keep their entities as the bridge keeps its
 * channels' (one participant, one publisher, one subscriber, RELIABLE
 * KEEP_LAST 10) and report resident memory in KiB. hold's KIND is "topics"
 * (a writer on a topic of its own each), "writers" or "readers" (all on one
 * topic); after the first refusal it deletes 100 and creates 100 again.
 * churn's KIND is "writers" or "readers".
 *
 * DDS multicasts on every interface: run it only inside scripts/in-netns. */
#include <inttypes.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <dds/dds.h>

#include "String.h"

#define SEQ_DIGITS 15
#define MIN_SIZE (SEQ_DIGITS + 1)
#define TAKE_BATCH 256

static int64_t now_ns(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

static void sleep_ms(int ms) {
  const struct timespec ts = {ms / 1000, (long)(ms % 1000) * 1000000};
  nanosleep(&ts, NULL);
}

static void fail(const char* what, dds_return_t rc) {
  fprintf(stderr, "plain_cyclone: %s: %s\n", what, dds_strretcode(rc < 0 ? -rc : rc));
  exit(1);
}

static dds_qos_t* make_qos(const char* depth) {
  dds_qos_t* qos = dds_create_qos();
  dds_qset_reliability(qos, DDS_RELIABILITY_RELIABLE, DDS_SECS(10));
  dds_qset_durability(qos, DDS_DURABILITY_VOLATILE);
  if (strcmp(depth, "all") == 0) {
    dds_qset_history(qos, DDS_HISTORY_KEEP_ALL, DDS_LENGTH_UNLIMITED);
  } else {
    dds_qset_history(qos, DDS_HISTORY_KEEP_LAST, atoi(depth));
  }
  return qos;
}

static dds_qos_t* make_flood_qos(void) {
  dds_qos_t* qos = make_qos("10");
  dds_qset_reliability(qos, DDS_RELIABILITY_BEST_EFFORT, 0);
  return qos;
}

static dds_entity_t make_topic(dds_entity_t participant, const char* name) {
  const dds_entity_t topic =
      dds_create_topic(participant, &std_msgs_msg_dds__String__desc, name, NULL, NULL);
  if (topic < 0) {
    fail("topic", topic);
  }
  return topic;
}

/* A buffer of SIZE characters and a terminating NUL; the sequence number goes
 * into its first MIN_SIZE characters. */
static char* make_text(size_t size) {
  if (size < MIN_SIZE) {
    size = MIN_SIZE;
  }
  char* text = malloc(size + 1);
  if (text == NULL) {
    fail("out of memory", DDS_RETCODE_OUT_OF_RESOURCES);
  }
  memset(text, 'x', size);
  text[size] = '\0';
  return text;
}

static void stamp_text(char* text, uint64_t seq) {
  char digits[MIN_SIZE + 1];
  snprintf(digits, sizeof digits, "s%015" PRIu64, seq);
  memcpy(text, digits, MIN_SIZE);
}

/* The sequence number of a message, or -1 when it carries none. */
static int64_t seq_of(const char* text) {
  if (text == NULL || text[0] != 's') {
    return -1;
  }
  int64_t seq = 0;
  for (int i = 1; i <= SEQ_DIGITS; ++i) {
    if (text[i] < '0' || text[i] > '9') {
      return -1;
    }
    seq = seq * 10 + (text[i] - '0');
  }
  return seq;
}

static void wait_for_readers(dds_entity_t writer) {
  const int64_t deadline = now_ns() + 30 * (int64_t)1000000000;
  dds_publication_matched_status_t matched = {0};
  while (dds_get_publication_matched_status(writer, &matched) == DDS_RETCODE_OK &&
         matched.current_count == 0) {
    if (now_ns() > deadline) {
      fail("no reader matched", DDS_RETCODE_TIMEOUT);
    }
    sleep_ms(5);
  }
}

static void wait_for_writers(dds_entity_t reader) {
  const int64_t deadline = now_ns() + 30 * (int64_t)1000000000;
  dds_subscription_matched_status_t matched = {0};
  while (dds_get_subscription_matched_status(reader, &matched) == DDS_RETCODE_OK &&
         matched.current_count == 0) {
    if (now_ns() > deadline) {
      fail("no writer matched", DDS_RETCODE_TIMEOUT);
    }
    sleep_ms(5);
  }
}

/* A KEEP_ALL writer whose history is full blocks for the reliability's
 * max_blocking_time and then refuses; the message is simply offered again. */
static void write_until_taken(dds_entity_t writer, const std_msgs_msg_dds__String_* message) {
  dds_return_t rc;
  while ((rc = dds_write(writer, message)) == DDS_RETCODE_TIMEOUT) {
  }
  if (rc != DDS_RETCODE_OK) {
    fail("write", rc);
  }
}

struct waiting_reader {
  dds_entity_t reader;
  dds_entity_t waitset;
};

static struct waiting_reader make_reader(dds_entity_t participant, const char* topic_name,
                                         const char* depth) {
  struct waiting_reader r;
  dds_qos_t* qos = make_qos(depth);
  r.reader = dds_create_reader(participant, make_topic(participant, topic_name), qos, NULL);
  dds_delete_qos(qos);
  if (r.reader < 0) {
    fail("reader", r.reader);
  }
  r.waitset = dds_create_waitset(participant);
  const dds_entity_t condition = dds_create_readcondition(r.reader, DDS_ANY_STATE);
  dds_waitset_attach(r.waitset, condition, 0);
  return r;
}

/* Takes QOS and deletes it. */
static dds_entity_t make_writer_with(dds_entity_t participant, const char* topic_name,
                                     dds_qos_t* qos) {
  const dds_entity_t writer =
      dds_create_writer(participant, make_topic(participant, topic_name), qos, NULL);
  dds_delete_qos(qos);
  if (writer < 0) {
    fail("writer", writer);
  }
  return writer;
}

static dds_entity_t make_writer(dds_entity_t participant, const char* topic_name,
                                const char* depth) {
  return make_writer_with(participant, topic_name, make_qos(depth));
}

/* Says "ready", then returns once a reader matched and the reader's side of
 * the match settled. */
static void await_reader(dds_entity_t writer) {
  printf("ready\n");
  fflush(stdout);
  wait_for_readers(writer);
  sleep_ms(300);
}

/* Counts distinct sequence numbers below COUNT; stops when all are in, after
 * two seconds without a message once some came, or after 60 s without any. */
static int run_sub(dds_entity_t participant, const char* topic, const char* depth, int count) {
  struct waiting_reader r = make_reader(participant, topic, depth);
  bool* seen = calloc((size_t)count, 1);
  printf("ready\n");
  fflush(stdout);
  int delivered = 0;
  int64_t first = 0;
  int64_t last = 0;
  int64_t idle_since = now_ns();
  bool matched = false;
  while (delivered < count) {
    if (!matched) {
      dds_subscription_matched_status_t status = {0};
      matched = dds_get_subscription_matched_status(r.reader, &status) == DDS_RETCODE_OK &&
                status.current_count > 0;
      if (matched) {
        printf("matched\n");
        fflush(stdout);
      }
    }
    const int64_t limit = (delivered == 0 ? 60 : 2) * (int64_t)1000000000;
    if (now_ns() - idle_since > limit) {
      break;
    }
    dds_waitset_wait(r.waitset, NULL, 0, DDS_MSECS(100));
    void* samples[TAKE_BATCH] = {NULL};
    dds_sample_info_t infos[TAKE_BATCH];
    const dds_return_t taken = dds_take(r.reader, samples, infos, TAKE_BATCH, TAKE_BATCH);
    if (taken <= 0) {
      continue;
    }
    const int64_t arrived = now_ns();
    for (int i = 0; i < taken; ++i) {
      if (!infos[i].valid_data) {
        continue;
      }
      const int64_t seq = seq_of(((const std_msgs_msg_dds__String_*)samples[i])->data);
      if (seq >= 0 && seq < count && !seen[seq]) {
        seen[seq] = true;
        ++delivered;
      }
    }
    dds_return_loan(r.reader, samples, taken);
    if (first == 0) {
      first = arrived;
    }
    last = arrived;
    idle_since = arrived;
  }
  printf("result delivered=%d first_ns=%" PRId64 " last_ns=%" PRId64 "\n", delivered, first, last);
  free(seen);
  return 0;
}

/* Back to back when HZ is 0, else message i goes out at start + i / HZ: a
 * late write does not shift the later ones. */
static int run_pub(dds_entity_t participant, const char* topic, const char* depth, size_t size,
                   int count, int hz) {
  const dds_entity_t writer = make_writer(participant, topic, depth);
  await_reader(writer);
  char* text = make_text(size);
  std_msgs_msg_dds__String_ message = {text};
  const int64_t start = now_ns();
  for (int i = 0; i < count; ++i) {
    if (hz > 0) {
      const int64_t slot = start + (int64_t)i * 1000000000 / hz;
      const struct timespec at = {(time_t)(slot / 1000000000), (long)(slot % 1000000000)};
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, NULL);
    }
    stamp_text(text, (uint64_t)i);
    write_until_taken(writer, &message);
  }
  const int64_t written = now_ns();
  const bool acked = dds_wait_for_acks(writer, DDS_SECS(10)) == DDS_RETCODE_OK;
  printf("result sent=%d start_ns=%" PRId64 " written_ns=%" PRId64 " acked=%d acked_ns=%" PRId64
         "\n",
         count, start, written, acked ? 1 : 0, now_ns());
  free(text);
  return 0;
}

static int run_echo(dds_entity_t participant, const char* in, const char* out) {
  struct waiting_reader r = make_reader(participant, in, "all");
  const dds_entity_t writer = make_writer(participant, out, "all");
  printf("ready\n");
  fflush(stdout);
  int echoed = 0;
  for (;;) {
    dds_waitset_wait(r.waitset, NULL, 0, DDS_MSECS(100));
    void* samples[TAKE_BATCH] = {NULL};
    dds_sample_info_t infos[TAKE_BATCH];
    const dds_return_t taken = dds_take(r.reader, samples, infos, TAKE_BATCH, TAKE_BATCH);
    for (int i = 0; i < taken; ++i) {
      const std_msgs_msg_dds__String_* message = samples[i];
      if (!infos[i].valid_data) {
        continue;
      }
      if (strcmp(message->data, "quit") == 0) {
        dds_return_loan(r.reader, samples, taken);
        printf("result echoed=%d\n", echoed);
        return 0;
      }
      write_until_taken(writer, message);
      ++echoed;
    }
    if (taken > 0) {
      dds_return_loan(r.reader, samples, taken);
    }
  }
}

static int compare_int64(const void* a, const void* b) {
  const int64_t x = *(const int64_t*)a;
  const int64_t y = *(const int64_t*)b;
  return (x > y) - (x < y);
}

/* One message in flight: write it, wait for it to come back. A message that
 * does not return within a second counts as lost. */
static bool round_trip(struct waiting_reader* r, dds_entity_t writer, char* text, uint64_t seq,
                       int64_t* rtt) {
  std_msgs_msg_dds__String_ message = {text};
  stamp_text(text, seq);
  const int64_t sent = now_ns();
  write_until_taken(writer, &message);
  while (now_ns() - sent < 1000000000) {
    dds_waitset_wait(r->waitset, NULL, 0, DDS_MSECS(100));
    void* samples[TAKE_BATCH] = {NULL};
    dds_sample_info_t infos[TAKE_BATCH];
    const dds_return_t taken = dds_take(r->reader, samples, infos, TAKE_BATCH, TAKE_BATCH);
    const int64_t arrived = now_ns();
    bool back = false;
    for (int i = 0; i < taken; ++i) {
      back = back || (infos[i].valid_data &&
                      seq_of(((const std_msgs_msg_dds__String_*)samples[i])->data) == (int64_t)seq);
    }
    if (taken > 0) {
      dds_return_loan(r->reader, samples, taken);
    }
    if (back) {
      *rtt = arrived - sent;
      return true;
    }
  }
  return false;
}

static int run_ping(dds_entity_t participant, const char* out, const char* in, size_t size,
                    int count) {
  struct waiting_reader r = make_reader(participant, in, "all");
  const dds_entity_t writer = make_writer(participant, out, "all");
  printf("ready\n");
  fflush(stdout);
  wait_for_readers(writer);
  wait_for_writers(r.reader);
  sleep_ms(300);
  char* text = make_text(size);
  int64_t rtt = 0;
  uint64_t seq = 0;
  for (int i = 0; i < 50; ++i) {
    round_trip(&r, writer, text, seq++, &rtt);
  }
  int64_t* rtts = calloc((size_t)count, sizeof *rtts);
  int delivered = 0;
  for (int i = 0; i < count; ++i) {
    if (round_trip(&r, writer, text, seq++, &rtt)) {
      rtts[delivered++] = rtt;
    }
  }
  qsort(rtts, (size_t)delivered, sizeof *rtts, compare_int64);
  const int64_t p50 = delivered > 0 ? rtts[(delivered - 1) / 2] : 0;
  const int64_t p99 = delivered > 0 ? rtts[(int)((double)(delivered - 1) * 0.99)] : 0;
  strcpy(text, "quit");
  std_msgs_msg_dds__String_ quit = {text};
  write_until_taken(writer, &quit);
  dds_wait_for_acks(writer, DDS_SECS(2));
  printf("result sent=%d delivered=%d p50_ns=%" PRId64 " p99_ns=%" PRId64 "\n", count, delivered,
         p50, p99);
  free(rtts);
  free(text);
  return 0;
}

static long rss_kib(void) {
  FILE* status = fopen("/proc/self/status", "r");
  char line[256];
  long kib = -1;
  while (status != NULL && fgets(line, sizeof line, status) != NULL) {
    if (sscanf(line, "VmRSS: %ld kB", &kib) == 1) {
      break;
    }
  }
  if (status != NULL) {
    fclose(status);
  }
  return kib;
}

/* The bridge's layout: its channels' writers share one publisher and their
 * readers one subscriber. */
struct channel_parents {
  dds_entity_t participant;
  dds_entity_t publisher;
  dds_entity_t subscriber;
  dds_entity_t shared_topic;
  dds_qos_t* qos;
};

static struct channel_parents make_channel_parents(dds_entity_t participant) {
  struct channel_parents p;
  p.participant = participant;
  p.publisher = dds_create_publisher(participant, NULL, NULL);
  p.subscriber = dds_create_subscriber(participant, NULL, NULL);
  p.shared_topic = make_topic(participant, "rt/shared");
  p.qos = make_qos("10");
  return p;
}

/* One channel's entity: a writer or a reader on the shared topic, or a
 * writer on topic number `index` of its own. Negative when DDS refused. */
static dds_entity_t make_channel(const struct channel_parents* p, const char* kind, long index) {
  if (strcmp(kind, "readers") == 0) {
    return dds_create_reader(p->subscriber, p->shared_topic, p->qos, NULL);
  }
  dds_entity_t topic = p->shared_topic;
  if (strcmp(kind, "topics") == 0) {
    char name[64];
    snprintf(name, sizeof name, "rt/own_%ld", index);
    topic = dds_create_topic(p->participant, &std_msgs_msg_dds__String__desc, name, NULL, NULL);
    if (topic < 0) {
      return topic;
    }
  }
  return dds_create_writer(p->publisher, topic, p->qos, NULL);
}

/* Deletes a channel's entity, with its own topic if it has one. */
static void delete_channel(const char* kind, dds_entity_t entity) {
  const dds_entity_t topic = dds_get_topic(entity);
  dds_delete(entity);
  if (strcmp(kind, "topics") == 0) {
    dds_delete(topic);
  }
}

static int run_hold(dds_entity_t participant, const char* kind, long max) {
  const struct channel_parents p = make_channel_parents(participant);
  dds_entity_t* held = calloc((size_t)max, sizeof *held);
  long count = 0;
  while (count < max && (held[count] = make_channel(&p, kind, count)) > 0) {
    ++count;
  }
  const long again_tries = count < 100 ? count : 100;
  for (long i = 0; i < again_tries; ++i) {
    delete_channel(kind, held[--count]);
  }
  long again = 0;
  for (long i = 0; i < again_tries; ++i) {
    if (make_channel(&p, kind, max + i) > 0) {
      ++again;
    }
  }
  printf("result held=%ld again=%ld tries=%ld rss_kib=%ld\n", count + again_tries, again,
         again_tries, rss_kib());
  free(held);
  return 0;
}

static int run_fanout(dds_entity_t participant, long count) {
  const struct channel_parents p = make_channel_parents(participant);
  sleep_ms(1000);
  const long before = rss_kib();
  long created = 0;
  for (long i = 0; i < count; ++i) {
    created += make_channel(&p, "writers", i) > 0;
    created += make_channel(&p, "readers", i) > 0;
  }
  /* Local matching happens inside the creates; discovery's own traffic settles. */
  sleep_ms(2000);
  printf("result created=%ld before_kib=%ld after_kib=%ld\n", created, before, rss_kib());
  return 0;
}

static int run_churn(dds_entity_t participant, const char* kind, long count) {
  const struct channel_parents p = make_channel_parents(participant);
  /* The allocator's pools fill before the baseline is taken. */
  for (long i = 0; i < 1000; ++i) {
    delete_channel(kind, make_channel(&p, kind, i));
  }
  sleep_ms(1000);
  const long before = rss_kib();
  long created = 0;
  for (long i = 0; i < count; ++i) {
    const dds_entity_t entity = make_channel(&p, kind, i);
    if (entity > 0) {
      ++created;
      delete_channel(kind, entity);
    }
  }
  sleep_ms(1000);
  printf("result created=%ld before_kib=%ld after_kib=%ld\n", created, before, rss_kib());
  return 0;
}

static int run_flood(dds_entity_t participant, const char* topic, size_t size, int seconds) {
  const dds_entity_t writer = make_writer_with(participant, topic, make_flood_qos());
  await_reader(writer);
  char* text = make_text(size);
  std_msgs_msg_dds__String_ message = {text};
  printf("flooding\n");
  fflush(stdout);
  const int64_t start = now_ns();
  const int64_t end = start + (int64_t)seconds * 1000000000;
  uint64_t sent = 0;
  while ((sent % 256 != 0) || now_ns() < end) {
    stamp_text(text, sent);
    const dds_return_t rc = dds_write(writer, &message);
    if (rc != DDS_RETCODE_OK) {
      fail("write", rc);
    }
    ++sent;
  }
  printf("result sent=%" PRIu64 " start_ns=%" PRId64 " end_ns=%" PRId64 "\n", sent, start,
         now_ns());
  free(text);
  return 0;
}

/* A flood's arrivals in bins of a millisecond, up to ten minutes. */
#define FLOOD_BIN_NS 1000000
#define FLOOD_BINS 600000
#define FLOOD_TRIM_BINS 500

struct flood_meter {
  dds_entity_t reader;
  int64_t first_ns;
  int64_t last_ns;
  long delivered;
  size_t used;
  uint32_t* bins;
};

static void flood_arrived(struct flood_meter* meter, int64_t now, int count) {
  if (meter->delivered == 0) {
    meter->first_ns = now;
  }
  meter->delivered += count;
  meter->last_ns = now;
  const size_t bin = (size_t)((now - meter->first_ns) / FLOOD_BIN_NS);
  if (bin < FLOOD_BINS) {
    meter->bins[bin] += (uint32_t)count;
    meter->used = bin + 1 > meter->used ? bin + 1 : meter->used;
  }
}

/* Messages per second leaving out half a second at each end; over the whole
 * stream when it lasted less than two seconds. */
static double flood_steady_rate(const struct flood_meter* meter) {
  size_t from = 0;
  size_t to = meter->used;
  if (to > 4 * FLOOD_TRIM_BINS) {
    from = FLOOD_TRIM_BINS;
    to -= FLOOD_TRIM_BINS;
  }
  if (to <= from) {
    return 0;
  }
  long count = 0;
  for (size_t bin = from; bin < to; ++bin) {
    count += meter->bins[bin];
  }
  return (double)count / ((double)(to - from) * FLOOD_BIN_NS / 1e9);
}

/* One participant, one waitset, no executor: a paced RELIABLE KEEP_LAST 10
 * reader beside BEST_EFFORT KEEP_LAST 10 flood readers, as the ROS layer's
 * benchmark peer holds them. Ends on the paced stream as sub does, and once
 * every flood has been idle for a second. */
static int run_fair(dds_entity_t participant, const char* paced_topic, int count,
                    char** flood_topics, int floods) {
  struct waiting_reader r = make_reader(participant, paced_topic, "10");
  struct flood_meter* meters = calloc((size_t)floods, sizeof *meters);
  dds_qos_t* qos = make_flood_qos();
  for (int f = 0; f < floods; ++f) {
    meters[f].reader =
        dds_create_reader(participant, make_topic(participant, flood_topics[f]), qos, NULL);
    if (meters[f].reader < 0) {
      fail("reader", meters[f].reader);
    }
    meters[f].bins = calloc(FLOOD_BINS, sizeof *meters[f].bins);
    dds_waitset_attach(r.waitset, dds_create_readcondition(meters[f].reader, DDS_ANY_STATE), 0);
  }
  dds_delete_qos(qos);
  bool* seen = calloc((size_t)count, 1);
  printf("ready\n");
  fflush(stdout);
  int delivered = 0;
  int64_t idle_since = now_ns();
  bool any = false;
  for (;;) {
    const int64_t now = now_ns();
    bool flooding = false;
    for (int f = 0; f < floods; ++f) {
      flooding = flooding || (meters[f].last_ns != 0 && now - meters[f].last_ns < 1000000000);
    }
    const bool paced_done =
        delivered >= count || now - idle_since > (any ? 2 : 60) * (int64_t)1000000000;
    if (paced_done && !flooding) {
      break;
    }
    dds_waitset_wait(r.waitset, NULL, 0, DDS_MSECS(100));
    void* samples[TAKE_BATCH] = {NULL};
    dds_sample_info_t infos[TAKE_BATCH];
    dds_return_t taken = dds_take(r.reader, samples, infos, TAKE_BATCH, TAKE_BATCH);
    if (taken > 0) {
      for (int i = 0; i < taken; ++i) {
        const int64_t seq =
            infos[i].valid_data ? seq_of(((const std_msgs_msg_dds__String_*)samples[i])->data) : -1;
        if (seq >= 0 && seq < count && !seen[seq]) {
          seen[seq] = true;
          ++delivered;
        }
      }
      dds_return_loan(r.reader, samples, taken);
      idle_since = now_ns();
      any = true;
    }
    for (int f = 0; f < floods; ++f) {
      void* flood[TAKE_BATCH] = {NULL};
      taken = dds_take(meters[f].reader, flood, infos, TAKE_BATCH, TAKE_BATCH);
      if (taken > 0) {
        flood_arrived(&meters[f], now_ns(), taken);
        dds_return_loan(meters[f].reader, flood, taken);
      }
    }
  }
  printf("result paced_delivered=%d", delivered);
  for (int f = 0; f < floods; ++f) {
    printf(" flood%d_delivered=%ld flood%d_msgs_per_s=%.0f", f, meters[f].delivered, f,
           flood_steady_rate(&meters[f]));
    free(meters[f].bins);
  }
  printf("\n");
  free(meters);
  free(seen);
  return 0;
}

static int usage(void) {
  fprintf(stderr,
          "usage: plain_cyclone sub TOPIC DEPTH COUNT | pub TOPIC DEPTH SIZE COUNT | echo IN OUT |"
          " ping OUT IN SIZE COUNT | hold topics|writers|readers MAX | fanout N |"
          " churn writers|readers COUNT | pace TOPIC DEPTH SIZE COUNT HZ |"
          " flood TOPIC SIZE SECONDS | fair PACED_TOPIC COUNT FLOOD_TOPIC...\n");
  return 2;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    return usage();
  }
  const char* mode = argv[1];
  const dds_entity_t participant = dds_create_participant(DDS_DOMAIN_DEFAULT, NULL, NULL);
  if (participant < 0) {
    fail("participant", participant);
  }
  int status;
  if (strcmp(mode, "sub") == 0 && argc == 5) {
    status = run_sub(participant, argv[2], argv[3], atoi(argv[4]));
  } else if (strcmp(mode, "pub") == 0 && argc == 6) {
    status = run_pub(participant, argv[2], argv[3], (size_t)atol(argv[4]), atoi(argv[5]), 0);
  } else if (strcmp(mode, "echo") == 0 && argc == 4) {
    status = run_echo(participant, argv[2], argv[3]);
  } else if (strcmp(mode, "ping") == 0 && argc == 6) {
    status = run_ping(participant, argv[2], argv[3], (size_t)atol(argv[4]), atoi(argv[5]));
  } else if (strcmp(mode, "hold") == 0 && argc == 4) {
    status = run_hold(participant, argv[2], atol(argv[3]));
  } else if (strcmp(mode, "fanout") == 0 && argc == 3) {
    status = run_fanout(participant, atol(argv[2]));
  } else if (strcmp(mode, "churn") == 0 && argc == 4) {
    status = run_churn(participant, argv[2], atol(argv[3]));
  } else if (strcmp(mode, "pace") == 0 && argc == 7) {
    status = run_pub(participant, argv[2], argv[3], (size_t)atol(argv[4]), atoi(argv[5]),
                     atoi(argv[6]) > 0 ? atoi(argv[6]) : 1);
  } else if (strcmp(mode, "fair") == 0 && argc >= 4) {
    status = run_fair(participant, argv[2], atoi(argv[3]), argv + 4, argc - 4);
  } else if (strcmp(mode, "flood") == 0 && argc == 5) {
    status = run_flood(participant, argv[2], (size_t)atol(argv[3]), atoi(argv[4]));
  } else {
    status = usage();
  }
  fflush(stdout);
  dds_delete(participant);
  return status;
}
