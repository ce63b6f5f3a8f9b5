/*
 * Appends to a frame body the XOR of its bytes as two upper-case hex digits, then "*" and CR.
 */
#include "support/Frame.h"

std::string Frame(std::string_view body) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    unsigned fcs = 0;
    for (const char c : body)
        fcs ^= static_cast<unsigned char>(c);
    std::string frame(body);
    frame += Digits[fcs >> 4];
    frame += Digits[fcs & 0xF];
    frame += "*\r";
    return frame;
}
