// The model's classes: 0 is the CTC blank, 1..26 the letters A..Z, 27..36 the digits 0..9.
#pragma once

namespace plate::reader {

inline constexpr int ClassCount = 37;
inline constexpr int BlankClass = 0;

// The character of a class other than the blank.
constexpr char CharacterOfClass(int c) { return c <= 26 ? char('A' + c - 1) : char('0' + c - 27); }

// The class of a capital letter or a digit; -1 for any other character.
constexpr int ClassOfCharacter(char ch) {
    if (ch >= 'A' && ch <= 'Z') return 1 + (ch - 'A');
    if (ch >= '0' && ch <= '9') return 27 + (ch - '0');
    return -1;
}

}  // namespace plate::reader
