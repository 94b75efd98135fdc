#include "auth/session_check.h"

#include "json/json_document.h"

namespace corvane::auth {

std::string ContextInfoUrl(const state::Configuration& configuration) {
  return "http://" + configuration.publisherHost + "/common/getUnionPubContextInfo.json";
}

SessionCheck ReadContextAnswer(std::string_view body) {
  json::JsonDocument answer;
  if (!answer.Parse(body) || !answer.IsObject()) return SessionCheck::kUnknown;
  // A lapsed session is told before a member: an answer saying both is not trusted as signed in.
  if (answer.GetJson("data.noLogin") == "true" || answer.GetText("info.message") == "nologin") {
    return SessionCheck::kSignedOut;
  }
  const auto named = [&](std::string_view path) {
    const std::string value = answer.GetText(path);
    return !value.empty() && value != "0";
  };
  if (named("data.memberid") || named("data.mmNick")) return SessionCheck::kSignedIn;
  return SessionCheck::kUnknown;
}

}  // namespace corvane::auth
