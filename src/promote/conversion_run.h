// Converting a list of items, one request each, in order: paced and asked again as the
// search's pages are (engine/request_pacing.h, engine/answer_class.h), stoppable between and
// during the waits, each item's result handed on as it comes. An item converted once for an
// ad zone is not asked again (ConversionMemo). When the platform wants a person (a signed-out
// session, a check to pass) the run asks `awaitPerson`; with a renewed session it asks the
// same item again, without one it ends there, naming the cause.
//
// ConvertItems runs on the caller's thread; ConversionMemo may be used from any thread.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/stop_signal.h"
#include "promote/conversion.h"
#include "promote/pid.h"
#include "promote/promotion_client.h"
#include "state/page_failure.h"
#include "state/run_settings.h"

namespace corvane::promote {

// The conversions made, by ad zone and item.
class ConversionMemo {
 public:
  std::optional<PromotionLinks> Find(const Pid& pid, const std::string& itemId) const;
  void Remember(const Pid& pid, const std::string& itemId, const PromotionLinks& links);

 private:
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, PromotionLinks> links_;
};

enum class ConversionOutcome {
  kConverted,         // answered with links
  kAlreadyConverted,  // links from an earlier conversion for the same ad zone, not asked
  kNoLink,            // answered, but without a promotion link: the item was not converted
  kFailed,            // every try failed (no answer, refused, busy ...), or the row has no id
  kNotAsked,          // the run ended first
};

struct ConversionResult {
  std::string itemId;
  ConversionOutcome outcome = ConversionOutcome::kNotAsked;
  PromotionLinks links;
  state::PageFailure failure;  // kFailed: what the last try came to
  std::string message;         // kNoLink, kFailed: the platform's message (CP936), if it gave one
};

enum class ConversionEnd { kFinished, kStopped, kSignedOut, kCheckRequired };

struct ConversionReport {
  std::vector<ConversionResult> results;  // one per item, in order
  ConversionEnd end = ConversionEnd::kFinished;
  std::size_t Count(ConversionOutcome outcome) const;
};

// What the run does when the platform wants a person: `kind` is kSignedOut or kCheckRequired,
// `checkUrl` the check's page. A session means the person dealt with it: the item is asked
// again with it. Nothing ends the run.
using AwaitPerson = std::function<std::optional<state::Session>(state::AnswerKind kind,
                                                                const std::string& checkUrl)>;

struct ConversionRunOptions {
  state::RunSettings settings;
  AwaitPerson awaitPerson;  // empty: the run ends at the first such answer
  // Called with each item's result as it is known (index into the items).
  std::function<void(std::size_t index, const ConversionResult& result)> onResult;
};

ConversionReport ConvertItems(PromotionClient& client, const Pid& pid,
                              const std::vector<std::string>& itemIds, ConversionMemo& memo,
                              platform::StopSignal& stop, const ConversionRunOptions& options);

// The report in one line (CP936), for the status bar and the collector:
// "推广链接生成完成：成功N件" with the failures and the cause of an early end after it.
std::string ConversionEndText(const ConversionReport& report);

}  // namespace corvane::promote
