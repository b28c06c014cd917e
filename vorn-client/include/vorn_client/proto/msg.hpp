#pragma once
// The wire's messages: the small shared types, the inbound records and the list rule, the
// outbound builders and the text fields.

#include <vorn_client/proto/msg/build.hpp>
#include <vorn_client/proto/msg/parse.hpp>
#include <vorn_client/proto/msg/records.hpp>
#include <vorn_client/proto/msg/text.hpp>
#include <vorn_client/proto/msg/types.hpp>
