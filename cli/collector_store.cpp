#include "cli/collector_store.h"

#include "cli/exit_codes.h"
#include "cli/message_text.h"
#include "text/charset.h"
#include "text/cp936.h"

namespace corvane::cli {

std::shared_ptr<store::RunStore> OpenRunStore(const state::Configuration& configuration,
                                              const store::StoreLimits& limits, std::ostream& err) {
  const std::filesystem::path file = store::RunStoreFile(configuration);
  try {
    return std::make_shared<store::RunStore>(file, limits);
  } catch (const store::StoreError& problem) {
    err << "corvane-cli: " << store::StoreProblemText(file, "opening", problem.what())
        << "; the run goes on without it\n"
        << std::flush;
    return nullptr;
  }
}

std::string RunHistoryText(const std::vector<store::RunSummary>& runs) {
  std::string text = "run\tstarted\tended\trows\toutcome\tkeywords\n";
  for (const store::RunSummary& run : runs) {
    // The history is read with the store's lock held, so no Corvane is running any of its
    // runs: one the store still has as running was cut off (killed, a crash, a power cut).
    const std::string outcome = run.outcome == "running" ? "interrupted" : run.outcome;
    std::string keywords;
    for (const std::string& keyword : text::Split(run.keywords, "\r\n")) {
      if (!keywords.empty()) keywords += "; ";
      keywords += text::Cp936ToUtf8(keyword);
    }
    // Tabs and line breaks in a keyword would break the line's columns.
    for (char& c : keywords) {
      if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    }
    text += std::to_string(run.id) + "\t" + run.started + "\t" + run.ended + "\t" +
            std::to_string(run.rows) + "\t" + outcome + (run.newOnly ? " (new only)" : "") + "\t" +
            keywords + "\n";
  }
  return text;
}

int PrintRunHistory(const state::Configuration& configuration, CollectorIo& io) {
  const std::filesystem::path file = store::RunStoreFile(configuration);
  if (!std::filesystem::exists(file)) {
    return ExitWith(io.err, "no run store in " + Quoted(file.parent_path()) + ": no runs yet",
                    kExitFinished);
  }
  try {
    store::RunStore store(file);
    io.out << RunHistoryText(store.Runs()) << std::flush;
    return io.out ? kExitFinished : kExitFailed;
  } catch (const store::StoreError& problem) {
    return ExitWith(io.err, store::StoreProblemText(file, "reading", problem.what()), kExitFailed);
  }
}

}  // namespace corvane::cli
