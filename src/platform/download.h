// A plain download of one URL into bytes, for fetching small files such as the online filter
// keyword list: one GET, redirects followed, no proxy, the caller's header lines, bounded in
// time and size, and stoppable from another thread.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/bytes.h"
#include "platform/http_transport.h"

namespace corvane::platform {

struct DownloadOptions {
  std::vector<std::pair<std::string, std::string>> headers;  // name, value (CP936)
  bool http10 = false;
  int connectTimeoutMs = 5000;  // resolving and connecting together
  int receiveTimeoutMs = 0;     // every wait for data (0: no limit)
  TransferLimits limits;        // stop, stall, size and total time
};

// The body of a successful (2xx) answer to a GET of `url` (CP936 text); nothing on any
// failure, other status, exceeded limit or stop. An empty body of a 2xx answer is a body.
std::optional<Bytes> Download(const std::string& url, const DownloadOptions& options);

}  // namespace corvane::platform
