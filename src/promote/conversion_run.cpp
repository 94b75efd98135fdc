/*
 * Converts a list of items one request at a time, records each item's outcome in a report, and
 * keeps successful conversions per ad zone in a memo guarded by a mutex. ConvertItems walks the
 * items in order and skips those without an id or already in the memo. It hands the rest to
 * ConvertOne, which loops through paced requests, pauses for a person and retries until the item
 * is decided or the run must end. ConversionEndText then sums up the report in one CP936 line.
 */
#include "promote/conversion_run.h"

#include "engine/page_tries.h"
#include "platform/stop_wait.h"
#include "text/charset.h"
#include "text/cp936.h"

namespace corvane::promote {

using state::AnswerKind;
using text::T;

// The key pairs the PID's text with the item id, so the same item converted for another ad zone is
// not found.
std::optional<PromotionLinks> ConversionMemo::Find(const Pid& pid,
                                                   const std::string& itemId) const {
  std::lock_guard lock(mutex_);
  const auto found = links_.find({PidText(pid), itemId});
  if (found == links_.end()) return std::nullopt;
  return found->second;
}

void ConversionMemo::Remember(const Pid& pid, const std::string& itemId,
                              const PromotionLinks& links) {
  std::lock_guard lock(mutex_);
  // A later conversion for the same ad zone and item replaces the earlier links.
  links_[{PidText(pid), itemId}] = links;
}

std::size_t ConversionReport::Count(ConversionOutcome outcome) const {
  std::size_t count = 0;
  for (const ConversionResult& result : results) count += result.outcome == outcome;
  return count;
}

namespace {

// An answer that refused in so many words ("ok" false) says the same when asked again; only
// a missing, broken or busy answer is worth another try.
bool WorthAnotherTry(const ServiceAnswer& answer) {
  return engine::IsWorthAnotherTry(answer.answerClass) &&
         answer.answerClass.failure.kind != state::FailureKind::kNotOk;
}

// What the run does with one item.
enum class Step { kDone, kEndRun };

Step ConvertOne(PromotionClient& client, const Pid& pid, ConversionResult& result,
                engine::RunPauses& pauses, platform::StopSignal& stop,
                const ConversionRunOptions& options, ConversionReport& report) {
  // Only retries after failed answers raise attempt; rounds that waited for a person do not. With
  // retries = 2, for example, an item is asked at most three times for failures.
  int attempt = 0;
  for (;;) {
    // The pacer's turn is the first point where a stop can end the run; the item then keeps its
    // kNotAsked outcome.
    if (!pauses.pacer.AwaitTurn(stop)) {
      report.end = ConversionEnd::kStopped;
      return Step::kEndRun;
    }
    const ServiceAnswer answer = client.Get(kConversionPath, ConversionQuery(result.itemId, pid));
    // A stop raised during the request throws its answer away, so the item stays kNotAsked instead
    // of taking a late answer's outcome.
    if (stop.IsSet()) {
      report.end = ConversionEnd::kStopped;
      return Step::kEndRun;
    }
    const AnswerKind kind = answer.answerClass.kind;
    if (kind == AnswerKind::kSignedOut || kind == AnswerKind::kCheckRequired) {
      // A person must act; the item is asked again once they did, without counting a try.
      std::optional<state::Session> renewed;
      if (options.awaitPerson) renewed = options.awaitPerson(kind, answer.answerClass.checkUrl);
      if (renewed && !stop.IsSet()) {
        client.SetSession(std::move(*renewed));
        // Going round again waits for the pacer once more, then asks the same item with the
        // renewed session.
        continue;
      }
      // A stop takes precedence over the answer's kind when the cause of the end is named.
      report.end = stop.IsSet()                     ? ConversionEnd::kStopped
                   : kind == AnswerKind::kSignedOut ? ConversionEnd::kSignedOut
                                                    : ConversionEnd::kCheckRequired;
      return Step::kEndRun;
    }
    if (answer.Answered()) {
      if (std::optional<PromotionLinks> links = ReadPromotionLinks(answer.answer)) {
        result.outcome = ConversionOutcome::kConverted;
        result.links = std::move(*links);
      } else {
        result.outcome = ConversionOutcome::kNoLink;
        result.message = answer.answer.GetText("info.message");
      }
      return Step::kDone;
    }
    // A refusal, a failure not worth another try, or running out of retries marks the item failed
    // with the last try's failure. The run then goes on to the next item.
    if (!WorthAnotherTry(answer) || attempt >= pauses.settings.retries) {
      result.outcome = ConversionOutcome::kFailed;
      result.failure = answer.answerClass.failure;
      result.message = answer.answer.GetText("info.message");
      return Step::kDone;
    }
    ++attempt;
    // The wait is computed from the settings, the attempt number, any Retry-After value in the
    // request's headers, and the run's shared random source.
    const auto wait = engine::RetryWait(
        pauses.settings, attempt,
        engine::RetryAfter(answer.request.headers, std::chrono::system_clock::now()),
        pauses.random);
    // A stop during the wait ends the run, and the item keeps kNotAsked.
    if (!platform::WaitUnlessStopped(stop, wait)) {
      report.end = ConversionEnd::kStopped;
      return Step::kEndRun;
    }
  }
}

}  // namespace

ConversionReport ConvertItems(PromotionClient& client, const Pid& pid,
                              const std::vector<std::string>& itemIds, ConversionMemo& memo,
                              platform::StopSignal& stop, const ConversionRunOptions& options) {
  ConversionReport report;
  // Every item has a result from the start, so items the run never reaches are reported as
  // kNotAsked, in their order.
  report.results.resize(itemIds.size());
  for (std::size_t i = 0; i < itemIds.size(); ++i) report.results[i].itemId = itemIds[i];
  // A single RunPauses serves the whole run, so pacing and its random source carry over from item
  // to item.
  engine::RunPauses pauses(options.settings);
  // A stop set before the run begins ends it before the first item, and every result stays
  // kNotAsked.
  bool ended = stop.IsSet();
  if (ended) report.end = ConversionEnd::kStopped;
  for (std::size_t i = 0; i < itemIds.size() && !ended; ++i) {
    ConversionResult& result = report.results[i];
    if (result.itemId.empty()) {
      // A row collected without the item's id cannot be converted.
      result.outcome = ConversionOutcome::kFailed;
      result.message = T("没有商品ID");
    } else if (std::optional<PromotionLinks> known = memo.Find(pid, result.itemId)) {
      result.outcome = ConversionOutcome::kAlreadyConverted;
      result.links = std::move(*known);
    } else if (ConvertOne(client, pid, result, pauses, stop, options, report) == Step::kEndRun) {
      ended = true;
      break;
    } else if (result.outcome == ConversionOutcome::kConverted) {
      // Only fresh conversions are remembered; memo hits, kNoLink answers and failures are not.
      memo.Remember(pid, result.itemId, result.links);
    }
    if (options.onResult) options.onResult(i, result);
  }
  return report;
}

std::string ConversionEndText(const ConversionReport& report) {
  const auto count = [&](ConversionOutcome outcome) {
    return text::NumberText(static_cast<long long>(report.Count(outcome)));
  };
  std::string text;
  switch (report.end) {
    case ConversionEnd::kFinished:
      text = T("推广链接生成完成：");
      break;
    case ConversionEnd::kStopped:
      text = T("推广链接生成已停止：");
      break;
    case ConversionEnd::kSignedOut:
      text = T("登录已失效，推广链接生成中止：");
      break;
    case ConversionEnd::kCheckRequired:
      text = T("平台要求验证，推广链接生成中止：");
      break;
  }
  // Fresh and remembered conversions are counted together as successes; for example, 3 converted
  // and 2 from the memo read as 5.
  const std::size_t converted = report.Count(ConversionOutcome::kConverted) +
                                report.Count(ConversionOutcome::kAlreadyConverted);
  text += T("成功") + text::NumberText(static_cast<long long>(converted)) + T("件");
  // The counts for no link, failed and not asked are added only when they are not zero.
  if (report.Count(ConversionOutcome::kNoLink) > 0) {
    text += T("，无推广链接") + count(ConversionOutcome::kNoLink) + T("件");
  }
  if (report.Count(ConversionOutcome::kFailed) > 0) {
    text += T("，失败") + count(ConversionOutcome::kFailed) + T("件");
  }
  if (report.Count(ConversionOutcome::kNotAsked) > 0) {
    text += T("，未转换") + count(ConversionOutcome::kNotAsked) + T("件");
  }
  return text + T("！");
}

}  // namespace corvane::promote
