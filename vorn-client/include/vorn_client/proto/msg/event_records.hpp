#pragma once
// The records of the timed events and of the guild list that the snapshot and the events pass
// on: the inbound messages' own records.

#include <vorn_client/proto/msg/inbound.hpp>

namespace vorn_client::proto::msg {

using inbound::CastleResult;
using inbound::CastleState;
using inbound::ChaosResult;
using inbound::GuildList;
using inbound::SquareResult;

}  // namespace vorn_client::proto::msg
