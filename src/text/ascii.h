#pragma once

namespace ostrel {

/// `byte` with a to z turned into A to Z; every other byte as it is.
constexpr unsigned char upperCaseByte(unsigned char byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 32) : byte;
}

/// A to Z or a to z.
constexpr bool isAsciiLetter(unsigned char byte) {
  return static_cast<unsigned char>((byte | 0x20) - 'a') < 26;
}

}  // namespace ostrel
