#include "qt/keep_alive.h"

#include <string_view>

#include "text/charset.h"
#include "web/cookie_text.h"

namespace corvane::qt {

namespace {

// The call is small: a silent server or an endless answer must not hold it for long.
constexpr std::chrono::seconds kCallStallLimit{30};
constexpr std::size_t kMaxContextBytes = std::size_t{1} << 20;

}  // namespace

KeepAlive::KeepAlive(state::SharedState& state, state::MainForm& form, QObject* parent)
    : QObject(parent), state_(state), form_(form) {
  connect(&timer_, &QTimer::timeout, this, &KeepAlive::Ping);
  SetPeriod(kPeriod);
}

KeepAlive::~KeepAlive() {
  stop_.Set();
  if (call_.joinable()) call_.join();
}

void KeepAlive::SetPeriod(std::chrono::milliseconds period) {
  timer_.start(period);
}

bool KeepAlive::RunGoing() const {
  return state_.LastRunReport().Going();
}

bool KeepAlive::Ping() {
  if (calling_ || RunGoing() || state_.sessionCookies.empty()) return false;
  // The previous call has handed over its answer: its thread has ended or is ending.
  if (call_.joinable()) call_.join();
  calling_ = true;
  const web::WebClient client = state_.webClient.WithLimits(
      platform::TransferLimits{&stop_, kCallStallLimit, kMaxContextBytes});
  call_ = std::thread([this, client, url = auth::ContextInfoUrl(state_.configuration),
                       sent = state_.sessionCookies] {
    std::string cookies = sent;
    const platform::Bytes body = client.HttpGet(url, &cookies);
    const auth::SessionCheck check = auth::ReadContextAnswer(
        std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
    QMetaObject::invokeMethod(
        this, [this, sent, cookies, check] { Answer(sent, cookies, check); }, Qt::QueuedConnection);
  });
  return true;
}

void KeepAlive::Answer(const std::string& sentCookies, std::string cookies,
                       auth::SessionCheck check) {
  calling_ = false;
  // A run that started meanwhile owns the session; a session signed in anew meanwhile wins.
  if (RunGoing() || state_.sessionCookies != sentCookies) {
    Q_EMIT answered(static_cast<int>(check));
    return;
  }
  state_.sessionCookies = std::move(cookies);
  if (check == auth::SessionCheck::kSignedOut) {
    form_.状态条1.SetStatusText(state::kStatusTask, text::T("登录已失效，请重新登录"));
  }
  Q_EMIT answered(static_cast<int>(check));
}

}  // namespace corvane::qt
