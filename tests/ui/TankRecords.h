#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "model/TankParams.h"

// Tank records for the window tests: filled with values that tell every member and every tank
// apart, and read by the Tag of the edit that shows them.

// The locale's rendering of a number written with "." and "-" in a test.
QString Local(QString text);

// The member the window's edit with this Tag shows, unsigned members as their unsigned reading;
// the text members as their length.
std::int64_t StoredField(const model::STankParams& tank, int tag);

// Every member set, within the window's limits, plausible enough for a screenshot and different
// for each seed.
void FillDistinct(model::STankParams& tank, int seed);

// What "apply to all" in the sensor window does with a member of the other tanks' records.
enum class OnApplyToAll { Copied, Kept };

struct TankMember {
    const char* name;
    OnApplyToAll onApplyToAll;
    // Sets this member of to to its value in from.
    void (*take)(const model::STankParams& from, model::STankParams& to);
};

// Every member of STankParams, each once.
const std::vector<TankMember>& TankMembers();
