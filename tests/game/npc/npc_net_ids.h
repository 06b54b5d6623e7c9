#pragma once
// The message ids of the character-over-network test and its peer program.
#include <cstdint>

namespace npcnet {
constexpr std::uint32_t kHello = 0x00010001;
constexpr std::uint32_t kCharacterMessage = 0x00010002;
constexpr std::uint32_t kCharacterState = 0x00010003;
constexpr std::uint32_t kReply = 0x00010004;
} // namespace npcnet
