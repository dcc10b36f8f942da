/*
 * Router keeps the faces, one per link, and the session's local entities under one mutex, and
 * moves declarations, publications and queries between them. Local entities are declared to every
 * face. Entities of a client face are relayed to other faces and the reverse, recorded in each
 * receiving face's relayed map so that withdrawals reach exactly the faces that heard the
 * declaration. Publications go to matching local subscribers and to faces that want them. Queries
 * are tracked by link and request id: pending_ holds this session's gets, and forwarded_ holds
 * copies of remote queries. Finals, link loss, deadlines or shutdown end them. Declarations are
 * sent under the lock with Force mode. Local deliveries and blocking sends happen after it is
 * released, from lists gathered under it.
 */
#include "routing/router.hpp"

#include <utility>

#include "core/access.hpp"
#include "core/query_core.hpp"
#include "routing/reply_sinks.hpp"
#include "transport/log.hpp"

namespace zenoh::routing {
namespace {

using transport::Link;
using transport::link_log;

// Declarations and interest answers use Control priority, blocking: like the reference.
const proto::QoS kDeclareQoS = proto::QoS::make(proto::Priority::Control, true);
// Requests this session sends use Data priority and blocking congestion control, the same QoS the
// reply sinks give replies.
const proto::QoS kRequestQoS = proto::QoS::make(proto::Priority::Data, true);

// With interest_id set, the declaration answers that interest. With nullopt it is sent unprompted.
proto::NetworkMessage make_declare(proto::Declaration body, std::optional<std::uint32_t> interest_id) {
  proto::Declare d;
  d.interest_id = interest_id;
  d.ext.qos = kDeclareQoS;
  d.body = std::move(body);
  return d;
}

// The priority is masked to three bits. A QoS equal to the default yields nullopt, so the push
// omits the QoS extension.
std::optional<proto::QoS> data_qos(Priority priority, CongestionControl cc, bool express) {
  const auto qos =
      proto::QoS::make(static_cast<proto::Priority>(priority & 0x07), cc == Z_CONGESTION_CONTROL_BLOCK, express);
  if (qos.raw == proto::QoS::kDefault) return std::nullopt;
  return qos;
}

bool queryable_serves(bool complete, const std::string& qkey, const std::string& key, QueryTarget target) {
  if (target == Z_QUERY_TARGET_ALL_COMPLETE) return complete && key_includes(qkey, key);
  return keys_intersect(qkey, key);
}

// Conversions between EntityKind and DeclKind are plain casts, and on_interest indexes a
// three-slot array by EntityKind. Both rely on these values matching.
static_assert(static_cast<int>(detail::EntityKind::Subscriber) == static_cast<int>(DeclKind::Subscriber) &&
              static_cast<int>(detail::EntityKind::Queryable) == static_cast<int>(DeclKind::Queryable) &&
              static_cast<int>(detail::EntityKind::Token) == static_cast<int>(DeclKind::Token));

// Any kind other than subscriber and queryable falls to tokens.
bool wants(const proto::InterestOptions& opt, DeclKind kind) {
  switch (kind) {
    case DeclKind::Subscriber: return opt.subscribers;
    case DeclKind::Queryable: return opt.queryables;
    default: return opt.tokens;
  }
}

// Only complete queryables carry QueryableInfo. Others are declared without it.
proto::Declaration declaration_body(DeclKind kind, std::uint32_t id, const std::string& key, bool complete) {
  switch (kind) {
    case DeclKind::Subscriber: return proto::DeclareSubscriber{id, full_wire_key(key)};
    case DeclKind::Queryable: {
      proto::DeclareQueryable q{id, full_wire_key(key), std::nullopt};
      if (complete) q.info = proto::QueryableInfo{true, 0};
      return q;
    }
    default: return proto::DeclareToken{id, full_wire_key(key)};
  }
}

proto::Declaration withdrawal_body(DeclKind kind, std::uint32_t id, const std::string& key) {
  switch (kind) {
    case DeclKind::Subscriber: return proto::UndeclareSubscriber{id, full_wire_key(key)};
    case DeclKind::Queryable: return proto::UndeclareQueryable{id, full_wire_key(key)};
    default: return proto::UndeclareToken{id, full_wire_key(key)};
  }
}

}  // namespace

// ---- faces ------------------------------------------------------------------------------

bool Router::sends_everything_to(const Face& face) const {
  // A client has one way out: everything goes there. A router only tells us what it
  // has if we ask, so it gets everything too.
  return mode_ == detail::Mode::Client || face.whatami == proto::WhatAmI::Router;
}

// Traffic is passed between two distinct links only when at least one side is a client. Two peers
// or routers are never bridged here.
bool Router::relays(const Face& from, const Face& to) {
  return from.link != to.link && (from.whatami == proto::WhatAmI::Client || to.whatami == proto::WhatAmI::Client);
}

// Callers must hold the mutex. The pointer stays valid only until faces_ changes.
Face* Router::find_face(std::uint64_t link_id) {
  auto it = faces_.find(link_id);
  return it == faces_.end() ? nullptr : &it->second;
}

proto::Declaration Router::declaration_of(const detail::EntityCore& e, std::uint32_t id, const std::string& key) {
  return declaration_body(static_cast<DeclKind>(e.kind), id, key, e.complete);
}

// The face is registered before any declaration goes out. It is therefore present in faces_ during
// the relay loop, but relays() rejects it there because both sides share its link. Sends use Force
// mode while the lock is held.
void Router::add_face(const std::shared_ptr<Link>& link) {
  std::lock_guard lock(mutex_);
  Face& face = faces_[link->id()];
  face.link = link;
  face.whatami = link->params().remote_whatami;
  // Peers announce what they have as the answer to an implicit interest 0, closed by a
  // final; a client just declares.
  const bool as_peer = mode_ != detail::Mode::Client;
  // In peer mode the declarations answer interest 0, which the DeclareFinal at the end closes. A
  // client sends them unprompted and sends no final.
  const std::optional<std::uint32_t> iid = as_peer ? std::optional<std::uint32_t>(0) : std::nullopt;
  for (auto& [id, e] : entities_) {
    if (e->kind == detail::EntityKind::Publisher) continue;
    link->send(make_declare(declaration_of(*e, e->id, std::string(e->key.as_string_view())), iid), true,
               Link::SendMode::Force);
  }
  // A peer or router hears of the clients' entities we stand for, as of our own.
  if (face.whatami != proto::WhatAmI::Client) {
    for (auto& [fid, other] : faces_) {
      if (!relays(other, face)) continue;
      for (auto& [sid, key] : other.subscribers)
        relay_declaration(face, RelayedDecl{fid, DeclKind::Subscriber, sid, key}, false, iid, true);
      for (auto& [qid, q] : other.queryables)
        relay_declaration(face, RelayedDecl{fid, DeclKind::Queryable, qid, q.key}, q.complete, iid, true);
      for (auto& [tid, key] : other.tokens)
        relay_declaration(face, RelayedDecl{fid, DeclKind::Token, tid, key}, false, iid, true);
    }
  }
  if (as_peer) link->send(make_declare(proto::DeclareFinal{}, iid), true, Link::SendMode::Force);
}

void Router::remove_face(std::uint64_t link_id) {
  std::vector<std::shared_ptr<detail::GetState>> waiting;
  std::vector<std::shared_ptr<RemoteReplySink>> origins;
  {
    std::lock_guard lock(mutex_);
    faces_.erase(link_id);
    // nullopt withdraws every entity that came from this link. The face is already erased, so only
    // the other faces' relayed maps are walked.
    relay_withdrawal(link_id, std::nullopt);  // what it declared is gone for the others too
    // Queries forwarded to it end for their querier (sinks released after the lock).
    for (auto it = forwarded_.lower_bound(PendingKey{link_id, 0});
         it != forwarded_.end() && it->first.link_id == link_id;) {
      // The scan assumes PendingKey orders by link id before request id, so all entries of one
      // link follow {link_id, 0} contiguously. Moving the sinks out lets them be destroyed after
      // the lock, when their finals go to the original queriers.
      origins.push_back(std::move(it->second.origin));
      it = forwarded_.erase(it);
    }
    for (auto it = pending_.lower_bound(PendingKey{link_id, 0});
         it != pending_.end() && it->first.link_id == link_id;) {
      waiting.push_back(std::move(it->second));
      it = pending_.erase(it);
    }
  }
  // Runs outside the lock. Each get loses the source this link stood for and can complete if
  // nothing else is outstanding.
  for (auto& g : waiting) g->finish_source();  // this link will never send their finals
}

// Push, request, response and final handlers take the lock themselves, so they are dispatched
// before it is taken here. Declarations and interests are handled under it, and anything from an
// unknown link is dropped.
void Router::handle(const std::shared_ptr<Link>& link, proto::NetworkMessage&& msg) {
  if (auto* push = std::get_if<proto::Push>(&msg)) return on_push(link, std::move(*push));
  if (auto* req = std::get_if<proto::Request>(&msg)) return on_request(link, std::move(*req));
  if (auto* resp = std::get_if<proto::Response>(&msg)) return on_response(link, std::move(*resp));
  if (auto* fin = std::get_if<proto::ResponseFinal>(&msg)) return on_response_final(link, *fin);
  std::lock_guard lock(mutex_);
  Face* face = find_face(link->id());
  if (face == nullptr) return;
  if (auto* decl = std::get_if<proto::Declare>(&msg)) return on_declare(*face, *decl);
  if (auto* interest = std::get_if<proto::Interest>(&msg)) return on_interest(*face, *interest);
  // Network OAM (link-state gossip of routers) is of no use to us.
}

// Under the lock.
void Router::on_declare(Face& face, proto::Declare& decl) {
  const std::uint64_t link_id = face.link->id();
  auto resolve = [&](const proto::WireExpr& w, const char* what) -> std::optional<std::string> {
    auto key = resolve_wire_key(face, w);
    if (!key) link_log().line("link " + face.link->peer() + ": ignoring " + what + " on an unknown or invalid key");
    return key;
  };
  std::visit(
      [&](auto& d) {
        using T = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<T, proto::DeclareKeyExpr>) {
          proto::WireExpr w = d.key;
          // The prefix table only ever holds the sender's ids, so the mapping is forced to Sender
          // whatever the message said.
          w.mapping = proto::Mapping::Sender;  // a prefix can only build on the sender's own ids
          std::string key;
          if (w.scope != 0) {
            auto it = face.keyexprs.find(w.scope);
            if (it == face.keyexprs.end()) {
              link_log().line("link " + face.link->peer() + ": ignoring a key declaration on an unknown prefix");
              return;
            }
            key = it->second;
          }
          // Prefixes may be partial chunks ("demo/zpt/sub/"), so they are kept unchecked.
          face.keyexprs[d.id] = key + w.suffix;
        } else if constexpr (std::is_same_v<T, proto::UndeclareKeyExpr>) {
          // Entities already resolved through this id keep their full keys, because those are
          // stored resolved.
          face.keyexprs.erase(d.id);
        } else if constexpr (std::is_same_v<T, proto::DeclareSubscriber>) {
          if (auto key = resolve(d.key, "a subscriber")) {
            // Redeclaring an id with a different key withdraws what was relayed under the old key
            // first. Redeclaring it with the same key reaches relay_declaration as a known entity
            // with no interest, so nothing new is sent.
            if (auto old = face.subscribers.find(d.id); old != face.subscribers.end() && old->second != *key)
              relay_withdrawal(link_id, std::pair{DeclKind::Subscriber, d.id});
            face.subscribers[d.id] = *key;
            relay_later_declaration(face, DeclKind::Subscriber, d.id, *key, false);
          }
        } else if constexpr (std::is_same_v<T, proto::UndeclareSubscriber>) {
          // Erasing an unknown id is harmless: relay_withdrawal finds no record and sends nothing.
          face.subscribers.erase(d.id);
          relay_withdrawal(link_id, std::pair{DeclKind::Subscriber, d.id});
        } else if constexpr (std::is_same_v<T, proto::DeclareQueryable>) {
          if (auto key = resolve(d.key, "a queryable")) {
            // A queryable counts as complete only if it sent QueryableInfo with the complete flag.
            const bool complete = d.info && d.info->complete;
            if (auto old = face.queryables.find(d.id); old != face.queryables.end() && old->second.key != *key)
              relay_withdrawal(link_id, std::pair{DeclKind::Queryable, d.id});
            face.queryables[d.id] = RemoteQueryable{*key, complete};
            relay_later_declaration(face, DeclKind::Queryable, d.id, *key, complete);
          }
        } else if constexpr (std::is_same_v<T, proto::UndeclareQueryable>) {
          face.queryables.erase(d.id);
          relay_withdrawal(link_id, std::pair{DeclKind::Queryable, d.id});
        } else if constexpr (std::is_same_v<T, proto::DeclareToken>) {
          if (auto key = resolve(d.key, "a liveliness token")) {
            if (auto old = face.tokens.find(d.id); old != face.tokens.end() && old->second != *key)
              relay_withdrawal(link_id, std::pair{DeclKind::Token, d.id});
            face.tokens[d.id] = *key;
            relay_later_declaration(face, DeclKind::Token, d.id, *key, false);
          }
        } else if constexpr (std::is_same_v<T, proto::UndeclareToken>) {
          face.tokens.erase(d.id);
          relay_withdrawal(link_id, std::pair{DeclKind::Token, d.id});
        }
        // DeclareFinal: the remote finished its initial declarations; nothing to wait for.
      },
      decl.body);
}

// Under the lock.
void Router::on_interest(Face& face, const proto::Interest& interest) {
  // A Final interest only cancels the record of a future interest. It is not answered.
  if (interest.mode == proto::InterestMode::Final) {
    face.future_interests.erase(interest.id);
    return;
  }
  std::optional<std::string> restriction;
  if (interest.restriction) {
    restriction = resolve_wire_key(face, *interest.restriction);
    // A restriction that does not resolve still leaves the interest restricted, with no key.
    // matches() then accepts nothing, and the answer is just the DeclareFinal.
    if (!restriction) {
      link_log().line("link " + face.link->peer() + ": interest on an unknown or invalid key; answering with nothing");
    }
  }
  const auto& opt = interest.options;
  const bool restricted = interest.restriction.has_value();
  // Future and CurrentFuture interests are recorded so that later relayed declarations follow
  // them. A Future-only interest gets no current state and no DeclareFinal.
  const bool future = interest.mode != proto::InterestMode::Current;
  // Our own later declarations go to every face anyway; those relayed from other faces follow this record.
  if (future) face.future_interests[interest.id] = FutureInterest{opt, restricted, restriction};
  if (interest.mode == proto::InterestMode::Future) return;
  auto matches = [&](const std::string& key) {
    return !restricted || (restriction && keys_intersect(*restriction, key));
  };
  // With an aggregating restricted interest one declaration of the interest's own key per
  // kind is sent: what pico publishers wait for. It stands for ours or for relayed ones.
  enum class Aggregated : std::uint8_t { No, ByLocal, ByRelayed };
  // One slot per DeclKind, indexed by the numeric kind value, records whether that kind has
  // already been answered under the aggregated key.
  Aggregated aggregated[3] = {Aggregated::No, Aggregated::No, Aggregated::No};
  const bool aggregating = opt.aggregate && restricted;
  for (auto& [id, e] : entities_) {
    if (e->kind == detail::EntityKind::Publisher || !wants(opt, static_cast<DeclKind>(e->kind))) continue;
    const std::string key(e->key.as_string_view());
    if (!matches(key)) continue;
    std::uint32_t decl_id = e->id;
    std::string declared = key;
    if (aggregating) {
      auto& done = aggregated[static_cast<int>(e->kind)];
      if (done != Aggregated::No) continue;
      done = Aggregated::ByLocal;
      decl_id = next_decl_id_++;
      declared = *restriction;
    }
    face.link->send(make_declare(declaration_of(*e, decl_id, declared), interest.id), true, Link::SendMode::Force);
  }
  // What other faces declared, where we pass traffic between them and this one.
  auto offer_relayed = [&](const Face& other, DeclKind kind, std::uint32_t remote_id, const std::string& key,
                           bool complete) {
    if (!wants(opt, kind) || !matches(key)) return;
    RelayedDecl entity{other.link->id(), kind, remote_id, key};
    std::optional<std::uint32_t> answer_id = interest.id;
    if (aggregating) {
      entity.declared = *restriction;
      auto& done = aggregated[static_cast<int>(kind)];
      // A kind already answered by a local entity needs no relayed declaration under the same key.
      if (done == Aggregated::ByLocal) return;
      // A second relayed entity of the kind is recorded only for future interests, and without an
      // answer id. relay_declaration then finds the same kind and key already recorded, reuses its
      // id, and sends nothing.
      if (done == Aggregated::ByRelayed) {
        if (!future) return;
        answer_id.reset();  // already answered: only recorded under the same id
      }
      done = Aggregated::ByRelayed;
    }
    // Only future interests track what was relayed, so later withdrawals reach this face. A
    // Current-only answer is a snapshot.
    relay_declaration(face, entity, complete, answer_id, future);
  };
  for (auto& [fid, other] : faces_) {
    if (!relays(other, face)) continue;
    for (auto& [sid, key] : other.subscribers) offer_relayed(other, DeclKind::Subscriber, sid, key, false);
    for (auto& [qid, q] : other.queryables) offer_relayed(other, DeclKind::Queryable, qid, q.key, q.complete);
    for (auto& [tid, key] : other.tokens) offer_relayed(other, DeclKind::Token, tid, key, false);
  }
  // The final closes this interest's answer whatever was sent before it.
  face.link->send(make_declare(proto::DeclareFinal{}, interest.id), true, Link::SendMode::Force);
}

// Under the lock.
void Router::relay_declaration(Face& to, const RelayedDecl& entity, bool complete,
                               std::optional<std::uint32_t> interest_id, bool track) {
  std::uint32_t id = 0;
  bool known = false;
  if (auto it = to.relayed.find(entity); it != to.relayed.end()) {
    id = it->second;
    known = true;
  } else {
    for (auto& [rec, rec_id] : to.relayed) {
      if (rec.kind == entity.kind && rec.declared == entity.declared) {
        id = rec_id;
        known = true;
        break;
      }
    }
  }
  // Ids come from one counter shared with aggregated local answers, so they are unique across the
  // session.
  if (!known) id = next_decl_id_++;
  // emplace leaves an existing record untouched, so repeated relays keep the first id.
  if (track) to.relayed.emplace(entity, id);
  // A known declaration is sent again only as part of an interest answer. Unprompted, it would
  // duplicate what the face already has.
  if (known && !interest_id) return;  // the face has it already
  to.link->send(make_declare(declaration_body(entity.kind, id, entity.declared, complete), interest_id), true,
                Link::SendMode::Force);
}

// Under the lock.
void Router::relay_later_declaration(const Face& from, DeclKind kind, std::uint32_t remote_id, const std::string& key,
                                     bool complete) {
  // A new or changed declaration from a face is passed to every face that relays() pairs with it.
  for (auto& [fid, to] : faces_) {
    if (!relays(from, to)) continue;
    RelayedDecl entity{from.link->id(), kind, remote_id, key};
    // Peers and routers hear of every declaration; a client only of those it keeps an interest in.
    if (to.whatami != proto::WhatAmI::Client) {
      relay_declaration(to, entity, complete, std::nullopt, true);
      continue;
    }
    // A client hears only through its future interests. An aggregating restricted interest gets
    // the restriction key as declared. Several matching interests may each call relay_declaration,
    // but records with the same kind and key share one id.
    for (auto& [iid, fi] : to.future_interests) {
      if (!wants(fi.options, kind)) continue;
      if (fi.restricted && (!fi.restriction || !keys_intersect(*fi.restriction, key))) continue;
      entity.declared = fi.options.aggregate && fi.restricted ? *fi.restriction : key;
      relay_declaration(to, entity, complete, std::nullopt, true);
    }
  }
}

// Under the lock.
void Router::relay_withdrawal(std::uint64_t from_link, std::optional<std::pair<DeclKind, std::uint32_t>> which) {
  for (auto& [fid, to] : faces_) {
    std::vector<RelayedDecl> gone;
    std::vector<std::uint32_t> gone_ids;
    for (auto it = to.relayed.begin(); it != to.relayed.end();) {
      const auto& rec = it->first;
      if (rec.from_link == from_link && (!which || (rec.kind == which->first && rec.remote_id == which->second))) {
        gone.push_back(rec);
        gone_ids.push_back(it->second);
        it = to.relayed.erase(it);
      } else {
        ++it;
      }
    }
    for (std::size_t i = 0; i < gone.size(); ++i) {
      const DeclKind kind = gone[i].kind;
      const std::uint32_t id = gone_ids[i];
      bool still_used = false;  // another entity shares the declaration, or it was just withdrawn
      for (auto& [rec, rec_id] : to.relayed) still_used = still_used || (rec.kind == kind && rec_id == id);
      for (std::size_t j = 0; j < i; ++j) still_used = still_used || (gone[j].kind == kind && gone_ids[j] == id);
      if (still_used) continue;
      to.link->send(make_declare(withdrawal_body(kind, id, gone[i].declared), std::nullopt), true,
                    Link::SendMode::Force);
    }
  }
}

// ---- local entities -----------------------------------------------------------------------

void Router::declare(const std::shared_ptr<detail::EntityCore>& entity) {
  // After shutdown, new entities are ignored. Publishers are stored but never declared.
  std::lock_guard lock(mutex_);
  if (shut_down_) return;
  entities_[entity->id] = entity;
  if (entity->kind == detail::EntityKind::Publisher) return;
  const auto msg =
      make_declare(declaration_of(*entity, entity->id, std::string(entity->key.as_string_view())), std::nullopt);
  for (auto& [id, face] : faces_) face.link->send(msg, true, Link::SendMode::Force);
}

void Router::undeclare(const detail::EntityCore& entity) {
  std::lock_guard lock(mutex_);
  auto it = entities_.find(entity.id);
  // The entry is removed only if it is this very entity, so a different entity stored under the
  // same id stays declared.
  if (it == entities_.end() || it->second.get() != &entity) return;
  entities_.erase(it);
  proto::Declaration body;
  switch (entity.kind) {
    // Undeclarations carry only the id, no key.
    case detail::EntityKind::Subscriber: body = proto::UndeclareSubscriber{entity.id, std::nullopt}; break;
    case detail::EntityKind::Queryable: body = proto::UndeclareQueryable{entity.id, std::nullopt}; break;
    case detail::EntityKind::Token: body = proto::UndeclareToken{entity.id, std::nullopt}; break;
    // Publishers were never declared, so removing one sends nothing.
    default: return;
  }
  const auto msg = make_declare(std::move(body), std::nullopt);
  for (auto& [id, face] : faces_) face.link->send(msg, true, Link::SendMode::Force);
}

// ---- publications -------------------------------------------------------------------------

bool Router::publish(Publication&& pub) {
  // Targets are gathered under the lock and served after it. REMOTE skips local subscribers, and
  // SESSION_LOCAL skips every face.
  std::vector<std::shared_ptr<detail::EntityCore>> local;
  std::vector<std::shared_ptr<Link>> remote;
  {
    std::lock_guard lock(mutex_);
    if (shut_down_) return false;
    if (pub.destination != ZC_LOCALITY_REMOTE)
      for (auto& [id, e] : entities_)
        if (e->kind == detail::EntityKind::Subscriber && keys_intersect(std::string(e->key.as_string_view()), pub.key))
          local.push_back(e);
    for (auto& [id, face] : faces_) {
      if (pub.destination == ZC_LOCALITY_SESSION_LOCAL) break;
      // A face gets the publication if it is sent everything or if any of its subscribers' keys
      // intersects the publication key.
      bool wanted = sends_everything_to(face);
      for (auto it = face.subscribers.begin(); !wanted && it != face.subscribers.end(); ++it)
        wanted = keys_intersect(it->second, pub.key);
      if (wanted) remote.push_back(face.link);
    }
  }
  bool ok = true;
  if (!remote.empty()) {
    proto::Push push;
    push.key = full_wire_key(pub.key);
    push.ext.qos = data_qos(pub.priority, pub.congestion_control, pub.express);
    // A large payload is not copied into the message: the link writes it from our Bytes.
    Link::Tail tail;
    // For a large PUT the payload is cloned into a shared Bytes that the tail keeps alive, and the
    // body goes out with an empty payload that the link fills from the tail. DEL and small
    // payloads are copied into the body.
    const bool by_reference =
        pub.kind == Z_SAMPLE_KIND_PUT && pub.payload.size() >= transport::TxBuffer::kReferenceThreshold;
    if (by_reference) {
      auto keep = std::make_shared<Bytes>(pub.payload.clone());
      tail.bytes = keep->view();
      tail.owner = std::move(keep);
      push.body = to_wire_body(pub.kind, Bytes(), pub.encoding, pub.attachment);
    } else {
      push.body = to_wire_body(pub.kind, pub.payload, pub.encoding, pub.attachment);
    }
    const proto::NetworkMessage msg = std::move(push);
    const auto mode =
        pub.congestion_control == Z_CONGESTION_CONTROL_BLOCK ? Link::SendMode::Block : Link::SendMode::Drop;
    for (auto& link : remote) {
      const auto r = link->send(msg, pub.reliable, mode, tail);
      // Only blocking sends that were not queued make publish report failure. Drops under Drop
      // mode are accepted losses.
      if (r != Link::SendResult::Queued && mode == Link::SendMode::Block) ok = false;
    }
  }
  // Local delivery comes after the remote sends because it moves pub.payload into the sample. The
  // remote path has already copied or cloned it.
  if (!local.empty()) {
    ZResult err = Z_OK;
    KeyExpr ke(pub.key, false, &err);
    // An invalid key skips local delivery without changing the result.
    if (err == Z_OK) {
      Sample sample(std::move(ke), std::move(pub.payload), pub.kind, pub.encoding.value_or(Encoding()),
                    std::move(pub.attachment));
      for (auto& e : local) e->deliver(sample);
    }
  }
  return ok;
}

void Router::on_push(const std::shared_ptr<Link>& link, proto::Push&& push) {
  std::optional<std::string> key;
  std::vector<std::shared_ptr<detail::EntityCore>> local;
  std::vector<std::shared_ptr<Link>> forward;
  {
    std::lock_guard lock(mutex_);
    Face* face = find_face(link->id());
    if (face == nullptr) return;
    // Wire keys may use the sender's prefix ids, so they are resolved before matching against full
    // keys.
    key = resolve_wire_key(*face, push.key);
    if (!key) {
      link_log().line("link " + link->peer() + ": dropping a publication on an unknown or invalid key");
      return;
    }
    for (auto& [id, e] : entities_)
      if (e->kind == detail::EntityKind::Subscriber && keys_intersect(std::string(e->key.as_string_view()), *key))
        local.push_back(e);
    // We stand between clients and the rest: pass their data on like a peer does.
    for (auto& [id, other] : faces_) {
      // Data is passed on only between a client and another face, and only to faces with an
      // intersecting subscriber. The break sends one copy per face even when several subscribers
      // match.
      if (!relays(*face, other)) continue;
      for (auto& [sid, skey] : other.subscribers) {
        if (keys_intersect(skey, *key)) {
          forward.push_back(other.link);
          break;
        }
      }
    }
  }
  if (!forward.empty()) {
    // The push is copied so that its body can still be moved into the local sample below. The key
    // is rewritten in full because prefix ids mean nothing on another face.
    proto::Push out = push;
    out.key = full_wire_key(*key);
    const proto::NetworkMessage msg = std::move(out);
    // Relayed data always goes reliably and in Drop mode, whatever the original QoS.
    for (auto& l : forward) l->send(msg, true, Link::SendMode::Drop);
  }
  if (local.empty()) return;
  ZResult err = Z_OK;
  KeyExpr ke(*key, false, &err);
  if (err != Z_OK) return;
  Sample sample = sample_from_wire(std::move(ke), std::move(push.body));
  for (auto& e : local) e->deliver(sample);
}

// ---- queries ------------------------------------------------------------------------------

void Router::on_request(const std::shared_ptr<Link>& link, proto::Request&& req) {
  // The sink is created before any check. If the request is dropped below, the sink's destruction
  // still sends the querier a final, so the query ends without replies.
  auto sink = std::make_shared<RemoteReplySink>(link, req.id, zid_);  // its end sends the final
  std::optional<std::string> key;
  std::vector<std::shared_ptr<detail::EntityCore>> local;
  std::vector<std::pair<std::shared_ptr<Link>, std::uint32_t>> onward;
  {
    std::lock_guard lock(mutex_);
    Face* face = find_face(link->id());
    if (face == nullptr) return;
    key = resolve_wire_key(*face, req.key);
    if (!key) {
      link_log().line("link " + link->peer() + ": query on an unknown or invalid key; answering with no reply");
      return;
    }
    // A missing target means BestMatching.
    const auto target = static_cast<QueryTarget>(req.target.value_or(proto::QueryTarget::BestMatching));
    for (auto& [id, e] : entities_)
      if (e->kind == detail::EntityKind::Queryable &&
          queryable_serves(e->complete, std::string(e->key.as_string_view()), *key, target))
        local.push_back(e);
    // Forwarded copies expire after the query's own timeout, or 10000 ms if none was given.
    const auto deadline = Clock::now() + std::chrono::milliseconds(req.timeout_ms.value_or(10'000));
    for (auto& [id, other] : faces_) {
      if (!relays(*face, other)) continue;
      bool serves = false;
      for (auto it = other.queryables.begin(); !serves && it != other.queryables.end(); ++it)
        serves = queryable_serves(it->second.complete, it->second.key, *key, target);
      if (!serves) continue;
      // Each onward face gets a fresh request id mapped to the shared sink. The sink outlives
      // every forwarded entry and local query that holds it.
      const std::uint32_t rid = next_rid_++;
      forwarded_[PendingKey{id, rid}] = Forwarded{sink, deadline};
      onward.emplace_back(other.link, rid);
    }
  }
  if (!onward.empty()) {
    proto::Request out = req;
    out.key = full_wire_key(*key);
    for (auto& [other, rid] : onward) {
      out.id = rid;
      // If a forwarded copy was not queued, its entry is removed. released is declared before the
      // lock_guard, so it is destroyed after the unlock, and the final it may trigger is sent
      // without the lock.
      if (other->send(out, true, Link::SendMode::Block) != Link::SendResult::Queued) {
        std::shared_ptr<RemoteReplySink> released;
        std::lock_guard lock(mutex_);
        auto it = forwarded_.find(PendingKey{other->id(), rid});
        if (it != forwarded_.end()) {
          released = std::move(it->second.origin);  // destroyed after the lock is released
          forwarded_.erase(it);
        }
      }
    }
  }
  if (local.empty()) return;
  ZResult err = Z_OK;
  KeyExpr ke(*key, false, &err);
  if (err != Z_OK) return;
  std::optional<Bytes> payload;
  std::optional<Encoding> encoding;
  // Body and attachment are turned into Bytes once and then cloned per local queryable.
  if (req.body.body) {
    payload = detail::Access::bytes_from_vector(std::move(req.body.body->payload));
    encoding = from_wire(req.body.body->encoding);
  }
  std::optional<Bytes> attachment;
  if (req.body.attachment) attachment = detail::Access::bytes_from_vector(std::move(*req.body.attachment));
  const std::string params = req.body.parameters.value_or(std::string());
  // Every local queryable gets its own QueryCore with cloned data. All of them share one sink, so
  // the final goes out once the last of them is done.
  for (auto& e : local) {
    auto core = std::make_shared<detail::QueryCore>(
        ke.clone(), params, payload ? std::optional<Bytes>(payload->clone()) : std::nullopt, encoding,
        attachment ? std::optional<Bytes>(attachment->clone()) : std::nullopt, sink);
    Query query = detail::Access::make_query(std::move(core));
    e->deliver(query);
  }
}

// The get counts sources: add_source for each remote face, finish_source on a final, on a failed
// send or on face loss. Each LocalReplySink adds its own. The finish_source at the end releases
// the source the caller is expected to have registered for the dispatch, so the get cannot
// complete while requests are still going out.
void Router::get(const KeyExpr& key_expr, const std::string& parameters, Session::GetOptions&& options,
                 std::shared_ptr<detail::GetState> state) {
  const std::string key(key_expr.as_string_view());
  const auto target = options.target;
  std::vector<std::shared_ptr<detail::EntityCore>> local;
  std::vector<std::pair<std::shared_ptr<Link>, std::uint32_t>> remote;
  {
    std::lock_guard lock(mutex_);
    // After shutdown the dispatch source is released at once and nothing is sent.
    if (shut_down_) {
      state->finish_source();
      return;
    }
    // Every get is kept in gets_ so that expire_gets can complete it at its deadline.
    gets_.push_back(state);
    for (auto& [id, e] : entities_)
      if (e->kind == detail::EntityKind::Queryable &&
          queryable_serves(e->complete, std::string(e->key.as_string_view()), key, target))
        local.push_back(e);
    for (auto& [id, face] : faces_) {
      bool wanted = sends_everything_to(face);
      for (auto it = face.queryables.begin(); !wanted && it != face.queryables.end(); ++it)
        wanted = queryable_serves(it->second.complete, it->second.key, key, target);
      if (!wanted) continue;
      const std::uint32_t rid = next_rid_++;
      pending_[PendingKey{id, rid}] = state;
      state->add_source();
      remote.emplace_back(face.link, rid);
    }
  }
  if (!remote.empty()) {
    proto::Request req;
    req.key = full_wire_key(key);
    req.ext.qos = kRequestQoS;
    // BestMatching is the default, so it is left off the wire.
    if (target != Z_QUERY_TARGET_BEST_MATCHING) req.target = static_cast<proto::QueryTarget>(target);
    // The remote timeout is whatever remains until the get's deadline.
    req.timeout_ms = std::chrono::duration_cast<std::chrono::milliseconds>(state->deadline - Clock::now()).count();
    if (!parameters.empty()) req.body.parameters = parameters;
    // AUTO is left out. Any other mode is sent as its API value plus one.
    if (options.consolidation.mode != Z_CONSOLIDATION_MODE_AUTO)
      req.body.consolidation = static_cast<std::uint64_t>(options.consolidation.mode) + 1;
    // Either a payload or an encoding alone is enough to send a body.
    if (options.payload || options.encoding) {
      proto::Value v;
      if (options.encoding) v.encoding = to_wire(*options.encoding);
      if (options.payload) v.payload = to_wire_bytes(*options.payload);
      req.body.body = std::move(v);
    }
    if (options.attachment) req.body.attachment = to_wire_bytes(*options.attachment);
    for (auto& [link, rid] : remote) {
      req.id = rid;
      if (link->send(req, true, Link::SendMode::Block) != Link::SendResult::Queued) {
        bool erased = false;
        {
          std::lock_guard lock(mutex_);
          // finish_source is called only if this call removed the entry. A final or remove_face
          // that already ended it has released that source.
          erased = pending_.erase(PendingKey{link->id(), rid}) > 0;
        }
        if (erased) state->finish_source();
      }
    }
  }
  if (!local.empty()) {
    auto sink_payload = [&]() -> std::optional<Bytes> {
      if (!options.payload) return std::nullopt;
      return options.payload->clone();
    };
    for (auto& e : local) {
      auto sink = std::make_shared<LocalReplySink>(state, zid_);
      // With a payload present, a missing encoding becomes the default Encoding. Without one, the
      // encoding is passed as given.
      auto core = std::make_shared<detail::QueryCore>(
          key_expr.clone(), parameters, sink_payload(),
          options.payload ? std::optional<Encoding>(options.encoding.value_or(Encoding())) : options.encoding,
          options.attachment ? std::optional<Bytes>(options.attachment->clone()) : std::nullopt, std::move(sink));
      Query query = detail::Access::make_query(std::move(core));
      e->deliver(query);
    }
  }
  state->finish_source();  // the dispatch itself is done
}

void Router::on_response(const std::shared_ptr<Link>& link, proto::Response&& resp) {
  std::shared_ptr<detail::GetState> state;
  std::shared_ptr<RemoteReplySink> origin;
  std::optional<std::string> key;
  {
    std::lock_guard lock(mutex_);
    // The key is resolved only while the face still exists. A missing face leaves key empty, which
    // drops replies below but not errors.
    if (Face* face = find_face(link->id())) key = resolve_wire_key(*face, resp.key);
    auto it = pending_.find(PendingKey{link->id(), resp.request_id});
    if (it != pending_.end()) {
      state = it->second;
    } else {
      auto fw = forwarded_.find(PendingKey{link->id(), resp.request_id});
      if (fw == forwarded_.end()) return;  // late or unknown: the query is over
      origin = fw->second.origin;
    }
  }
  // A response to a forwarded copy goes to the original querier with its full key. An unresolved
  // key drops a Reply but lets an Err through, since Err needs no key.
  if (origin) {
    // Key ids of one face mean nothing to another: pass the full key on.
    if (key)
      resp.key = full_wire_key(*key);
    else if (std::holds_alternative<proto::Reply>(resp.body))
      return;
    origin->forward(std::move(resp));
    return;
  }
  std::optional<Id> replier;
  if (resp.responder) replier = to_id(resp.responder->zid);
  // Errors are delivered whatever their key.
  if (auto* err = std::get_if<proto::Err>(&resp.body)) {
    Reply reply(ReplyError(detail::Access::bytes_from_vector(std::move(err->payload)), from_wire(err->encoding)),
                replier);
    state->deliver(reply);
    return;
  }
  // A reply whose key does not intersect the get's key is dropped.
  if (!key || !keys_intersect(*key, state->key)) {
    link_log().line("link " + link->peer() + ": dropping a reply whose key does not match the query");
    return;
  }
  ZResult zerr = Z_OK;
  KeyExpr ke(*key, false, &zerr);
  if (zerr != Z_OK) return;
  Reply reply(sample_from_wire(std::move(ke), std::move(std::get<proto::Reply>(resp.body).body)), replier);
  state->deliver(reply);
}

// The get loses this source. A forwarded entry's sink is moved out so that, if this was its last
// owner, it sends the querier's final when origin is destroyed after the unlock.
void Router::on_response_final(const std::shared_ptr<Link>& link, const proto::ResponseFinal& fin) {
  std::shared_ptr<detail::GetState> state;
  std::shared_ptr<RemoteReplySink> origin;  // released after the lock: may send the querier's final
  {
    std::lock_guard lock(mutex_);
    const PendingKey k{link->id(), fin.request_id};
    if (auto it = pending_.find(k); it != pending_.end()) {
      state = std::move(it->second);
      pending_.erase(it);
    } else if (auto fw = forwarded_.find(k); fw != forwarded_.end()) {
      origin = std::move(fw->second.origin);
      forwarded_.erase(fw);
    }
  }
  if (state) state->finish_source();
}

// Finished gets are dropped from gets_, and gets past their deadline are collected for completion.
// pending_ entries of finished or expired gets are erased without finish_source, since complete()
// ends the get anyway.
void Router::expire_gets(Clock::time_point now) {
  std::vector<std::shared_ptr<detail::GetState>> expired;
  std::vector<std::shared_ptr<RemoteReplySink>> expired_origins;
  {
    std::lock_guard lock(mutex_);
    for (auto it = gets_.begin(); it != gets_.end();) {
      auto& g = *it;
      if (g->done()) {
        it = gets_.erase(it);
      } else if (g->deadline <= now) {
        expired.push_back(g);
        it = gets_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->second->done() || it->second->deadline <= now)
        it = pending_.erase(it);
      else
        ++it;
    }
    for (auto it = forwarded_.begin(); it != forwarded_.end();) {
      // Forwarded copies past their deadline give up their sink. Where that is the last owner, the
      // querier's final is sent.
      if (it->second.deadline <= now) {
        expired_origins.push_back(std::move(it->second.origin));
        it = forwarded_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // The sinks are released before the local gets are completed, and both happen outside the lock.
  expired_origins.clear();  // their querier gets its final now
  for (auto& g : expired) g->complete();
}

// Setting shut_down_ makes later declare, publish and get calls return at once. Gets are completed
// outside the lock. The forwarded sinks are destroyed as origins goes out of scope when the
// function returns. The entities are handed back to the caller.
std::vector<std::shared_ptr<detail::EntityCore>> Router::shutdown() {
  std::vector<std::shared_ptr<detail::GetState>> gets;
  std::vector<std::shared_ptr<detail::EntityCore>> entities;
  std::vector<std::shared_ptr<RemoteReplySink>> origins;
  {
    std::lock_guard lock(mutex_);
    shut_down_ = true;
    gets.swap(gets_);
    pending_.clear();
    for (auto& [k, fw] : forwarded_) origins.push_back(std::move(fw.origin));
    forwarded_.clear();
    for (auto& [id, e] : entities_) entities.push_back(e);
    entities_.clear();
    faces_.clear();
  }
  for (auto& g : gets) g->complete();
  return entities;
}

}  // namespace zenoh::routing
