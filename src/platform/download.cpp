/*
 * Fetches one URL through a fresh transport that does not reuse connections. Time-outs and limits
 * are set before Open; the HTTP/1.0 switch and the headers come after it. Any refused step gives
 * nothing. The connect budget is split between resolving and connecting, so 5001 ms gives 2500 and
 * 2501.
 */
#include "platform/download.h"

namespace corvane::platform {

std::optional<Bytes> Download(const std::string& url, const DownloadOptions& options) {
  const auto request = CurlTransport(/*reuseConnections=*/false)->CreateRequest();
  if (!request) return std::nullopt;
  // The transport bounds resolving and connecting together by their sum.
  request->SetTimeouts(options.connectTimeoutMs / 2,
                       options.connectTimeoutMs - options.connectTimeoutMs / 2,
                       options.receiveTimeoutMs, options.receiveTimeoutMs);
  request->SetTransferLimits(options.limits);
  if (!request->Open("GET", url)) return std::nullopt;
  if (options.http10 && !request->UseHttp10()) return std::nullopt;
  for (const auto& [name, value] : options.headers) {
    if (!request->SetRequestHeader(name, value)) return std::nullopt;
  }
  if (!request->Send({})) return std::nullopt;
  const int status = request->Status();
  // Send succeeds on any answer, so a non-2xx status is dropped here.
  if (status < 200 || status > 299) return std::nullopt;
  return request->ResponseBody();
}

}  // namespace corvane::platform
