#pragma once

#include <QString>

#include <cstdint>

#include "model/TankParams.h"

// Tank records for the window tests: filled with values that tell every member and every tank
// apart, compared member by member, and read by the Tag of the edit that shows them.

// The locale's rendering of a number written with "." and "-" in a test.
QString Local(QString text);

// The member the window's edit with this Tag shows, unsigned members as their unsigned reading;
// the text members as their length.
std::int64_t StoredField(const STankParams& tank, int tag);

// Every member set, within the window's limits, plausible enough for a screenshot and different
// for each seed.
void FillDistinct(STankParams& tank, int seed);

// The members "apply to all" gives to another tank, set from source.
void WithSensorParametersOf(const STankParams& source, STankParams& tank);

bool SameRecord(const STankParams& a, const STankParams& b);
