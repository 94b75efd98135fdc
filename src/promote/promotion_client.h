// Requests to the publisher's promotion services (ad zones, conversions) with the signed-in
// session, each answer parsed and classified as a search answer is (signed out, a check to
// pass, busy, failed), so the conversions are asked again and paused by the same rules.
//
// Used by one thread at a time; the web client may be shared.
#pragma once

#include <string>
#include <string_view>

#include "engine/answer_class.h"
#include "json/json_document.h"
#include "state/run_pause.h"
#include "web/web_client.h"

namespace corvane::promote {

struct ServiceAnswer {
  web::RequestReport request;
  json::JsonDocument answer;  // the body parsed, as program text (empty when it is no JSON)
  engine::AnswerClass answerClass;
  // Whether the answer is one the services give when they did what was asked ("ok" true).
  bool Answered() const;
};

class PromotionClient {
 public:
  // `client` must outlive this object.
  PromotionClient(const web::WebClient& client, std::string publisherHost, state::Session session);

  // GET http://<host><path>?<query>&t=...&_tb_token_=...&pvid= ; `query` is sent as given.
  ServiceAnswer Get(std::string_view path, std::string_view query);
  // POST of the form `fields` (already encoded) with t, _tb_token_ and pvid after them.
  ServiceAnswer Post(std::string_view path, std::string_view fields);

  const state::Session& Session() const { return session_; }
  // A session renewed by a person (signed in again, a check passed).
  void SetSession(state::Session session) { session_ = std::move(session); }
  const std::string& PublisherHost() const { return publisherHost_; }

 private:
  std::string SessionFields() const;
  ServiceAnswer Read(platform::Bytes body, web::RequestReport request) const;

  const web::WebClient& client_;
  const std::string publisherHost_;
  state::Session session_;
};

}  // namespace corvane::promote
