#pragma once
// What a listener runs when its channel is raised: calls bound in data to named operations of components
// (engine/core/BoundCall.h), then handlers subscribed by code. In data a response is a list of calls:
//
//   "Response": [ { "target": { "ref": 5 }, "method": "Play" },
//                 { "target": { "ref": 7 }, "method": "SetVolume", "arg": 0.5 } ]
//
// Without "arg" the channel's payload is handed to the operation, which must take it.
#include "engine/core/BoundCall.h"

template <class... Args>
using EventResponse = engine::BoundEvent<Args...>;
