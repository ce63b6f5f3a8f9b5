#pragma once

#include <string>

#include "hostlink/Codec.h"

// A complete frame from its body: the body, its FCS, "*" and CR.
inline std::string Frame(std::string body) {
    FinishReply(body);
    return body;
}
