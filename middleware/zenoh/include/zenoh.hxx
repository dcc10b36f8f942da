#pragma once
// The project's Zenoh 1.x layer, with the zenoh-cpp API shape.
#include "zenoh/bytes.hxx"
#include "zenoh/config.hxx"
#include "zenoh/encoding.hxx"
#include "zenoh/entities.hxx"
#include "zenoh/enums.hxx"
#include "zenoh/exception.hxx"
#include "zenoh/id.hxx"
#include "zenoh/keyexpr.hxx"
#include "zenoh/query.hxx"
#include "zenoh/sample.hxx"
#include "zenoh/session.hxx"
