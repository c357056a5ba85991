#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "case.hpp"

namespace simhost::validate {

// Hostile parameter records, as a host may hand back after a crash, a corrupt file or another plug-in's
// writes. The series for a seed begins with fixed records: every word one hostile value; the same again with
// the few words set that make Go build a design (so that every word is read by a build); then one word at a
// time, round by round (every word NaN, then every word INT_MAX, ...), so that a short series has reached
// every word. It goes on with random mixes of hostile values, random bytes and untouched words drawn from
// the seed.
HostileRecord hostileRecord(HostileRecord::Route route, int index, uint64_t seed);

// How many records of the series are fixed (the same for every seed).
int fixedHostileRecords();
// How many records set every word to one value (the first ones of the series; as many again follow that
// Go builds from).
int uniformHostileRecords();

// The hostile 32-bit words used by every record, with a name for the report ("NaN", "INT_MIN", ...).
struct HostileWord {
    const char* name;
    uint32_t bits;
};
const std::vector<HostileWord>& hostileWords();

// A record's changed words as text, for a failure's sentence: "repeatCount=INT_MIN, frontRotate=NaN".
std::string describeRecord(const HostileRecord& record);

}  // namespace simhost::validate
