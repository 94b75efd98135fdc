// What the fault switches do to one search: the faults that answer in the platform's place
// before any answer is made, the padding of a huge answer, and the faults in how a made answer
// is delivered.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "sim/catalogue.h"
#include "sim/faults.h"
#include "sim/search_query.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace corvane::sim {

inline constexpr const char* kHtml = "text/html; charset=utf-8";
inline constexpr const char* kJson = "application/json;charset=UTF-8";

// The faults that hit one search request.
struct SearchFaults {
  Faults active;        // the switches in force; none when they are kept for other keywords
  bool faulty = false;  // whether this request is one the faults other than the latency hit
};
// `number` counts the search requests over the server's life, this one included.
SearchFaults FaultsFor(Faults current, const std::string& keyword, std::uint64_t number);

// Waits up to `milliseconds`; false when the server began to stop meanwhile.
using StoppableWait = std::function<bool(int milliseconds)>;

// The latency, then the faults that settle the response with no answer made: a silent
// connection, a redirect loop, a reset, an error status, an HTML page. True when one did.
bool SettledByEarlyFault(const SearchFaults& faults, const httplib::Request& request,
                         httplib::Response& response, const StoppableWait& wait);

// Repeats the page's items (all of the keyword's when the page is empty) until the page is at
// least as big as the huge-body switch asks.
void PadToHugeBody(const SearchFaults& faults, const KeywordItems& items, PageSlice& page);

// Sends the answer with the delivery faults: unusual Set-Cookie lines, a drip, a truncation.
void Deliver(const SearchFaults& faults, std::shared_ptr<const std::string> body,
             httplib::Response& response, const StoppableWait& wait);

}  // namespace corvane::sim
