#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/Settings.h"

// A frame the soak sends that the system takes as a request (its FCS is right), with what the
// system answers to it when no measurement runs.
struct RequestEntry {
    std::string frame;  // with "*" and CR
    std::uint8_t unit = 0;
    std::string reply;               // empty when the system keeps silent
    bool startsMeasurement = false;  // Timer1 is on afterwards
    bool oversize = false;           // declares more data than a request may carry
};

// Every such frame of the soak, looked up by what a received batch starts with. The replies are
// worked out once, before any traffic, by a dispatcher of its own on a copy of the records; the
// soak then checks that the link and the dispatcher under load give exactly those.
class RequestTable {
public:
    explicit RequestTable(const model::SystemState& state);

    const std::vector<RequestEntry>& Entries() const { return entries_; }
    // Requests of every command and kind (oversize ones apart).
    const std::vector<const RequestEntry*>& Requests() const { return requests_; }
    const std::vector<const RequestEntry*>& Oversize() const { return oversize_; }

    // The request a batch is answered for: the one whose text up to its "*" the batch starts
    // with, as only the first request of a batch counts. Null when there is none.
    const RequestEntry* Match(std::string_view batch) const;

    // The busy reply for a unit, written out here rather than taken from the dispatcher.
    static std::string BusyReply(std::uint8_t unit);

private:
    void Add(std::uint8_t unit, std::uint8_t command, std::string_view data, bool lowerCase);
    void Answer(const model::SystemState& state, RequestEntry& entry) const;

    std::vector<RequestEntry> entries_;
    std::vector<const RequestEntry*> requests_;
    std::vector<const RequestEntry*> oversize_;
    std::unordered_map<std::string_view, const RequestEntry*> byHead_;
};

// Hex digits of the value, two per byte, high first.
std::string HexBytes(std::uint64_t value, int bytes);
