#pragma once

#include <cstdint>

// What a thread of the link asks the main thread to run.
enum class LinkStep : std::uint8_t { DeliverRequest, ShowWriteResult };

// Runs a step that a thread of the link posted. A step whose session has ended (ComClose, or a
// ComOpen that followed) finds no link serving its token and does nothing. Main thread only.
void RunLinkStep(std::uint64_t token, LinkStep step, bool writeSucceeded);
