// A transport that answers from a script instead of the network and records every request,
// for tests of the code above the web client.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/http_transport.h"

namespace corvane::testing {

// One request as the transport saw it at Send: method and URL from Open, and headers in the order
// they were set, with duplicates kept.
struct ScriptedRequest {
  std::string method;
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;  // as sent
};

// What the script returns for a request; by default a sent 200 answer with empty body and headers.
struct ScriptedAnswer {
  std::string body;
  std::string headers;  // CR LF separated header lines
  bool sent = true;     // false: the send fails as on a refused connection
  int status = 200;
  // Why a send that is not `sent` failed.
  platform::TransferFailure failure = platform::TransferFailure::kNoConnection;
};

// Each request holds a shared pointer to its transport, so the transport must already be owned by
// a std::shared_ptr when CreateRequest is called; otherwise shared_from_this throws
// std::bad_weak_ptr.
class ScriptedTransport : public platform::HttpTransport,
                          public std::enable_shared_from_this<ScriptedTransport> {
 public:
  using Script = std::function<ScriptedAnswer(const ScriptedRequest&)>;
  explicit ScriptedTransport(Script script) : script_(std::move(script)) {}

  std::unique_ptr<platform::HttpRequestObject> CreateRequest() override {
    return std::make_unique<Request>(shared_from_this());
  }

  std::vector<ScriptedRequest> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  class Request : public platform::HttpRequestObject {
   public:
    explicit Request(std::shared_ptr<ScriptedTransport> owner) : owner_(std::move(owner)) {}
    // Timeouts, proxy settings and redirect settings are accepted and ignored; the script alone
    // decides the answer.
    bool SetTimeouts(int, int, int, int) override { return true; }
    bool SetProxy(const std::string&) override { return true; }
    bool SetProxyCredentials(const std::string&, const std::string&, int) override { return true; }
    bool Open(const std::string& method, const std::string& url) override {
      // Opening starts a fresh request and drops any headers and body from an earlier use of this
      // object.
      request_ = {method, url, {}, {}};
      return true;
    }
    void DisableRedirects() override {}
    bool SetRequestHeader(const std::string& name, const std::string& value) override {
      request_.headers.emplace_back(name, value);
      return true;
    }
    // The request is recorded under the lock before the script runs, so it shows in Requests even
    // if the script throws. The script is called outside the lock, so it may call Requests itself
    // without deadlocking.
    bool Send(const platform::Bytes& body) override {
      request_.body.assign(body.begin(), body.end());
      {
        std::lock_guard lock(owner_->mutex_);
        owner_->requests_.push_back(request_);
      }
      answer_ = owner_->script_(request_);
      // A failed send keeps only its failure reason: body, headers and status are cleared, so the
      // readers below see an empty answer with status 0.
      if (!answer_.sent) answer_ = {{}, {}, false, 0, answer_.failure};
      return answer_.sent;
    }
    platform::Bytes ResponseBody() const override {
      return platform::Bytes(answer_.body.begin(), answer_.body.end());
    }
    std::string AllResponseHeaders() const override { return answer_.headers; }
    int Status() const override { return answer_.sent ? answer_.status : 0; }
    platform::TransferFailure Failure() const override {
      return answer_.sent ? platform::TransferFailure::kNone : answer_.failure;
    }
    // A sent answer gives a single head under the request's own URL; a failed send gives none.
    std::vector<platform::AnswerHead> AnswerHeads() const override {
      if (!answer_.sent) return {};
      return {{request_.url, answer_.status, answer_.headers}};
    }

   private:
    // Keeps the transport, and with it the script and the request log, alive as long as any
    // request object lives.
    std::shared_ptr<ScriptedTransport> owner_;
    ScriptedRequest request_;
    ScriptedAnswer answer_;
  };

  Script script_;
  // Guards requests_ between Send and Requests.
  mutable std::mutex mutex_;
  std::vector<ScriptedRequest> requests_;
};

}  // namespace corvane::testing
