// The dialog of "推广位…": the publisher's sites and ad zones as the platform lists them (asked
// off the UI thread when the dialog opens), the PID of the one chosen, and a new ad zone made
// with a name the publisher types. Accepted, Chosen() is the ad zone the links are made for.
//
// UI thread only; its requests run on a thread of its own, joined before the dialog goes.
#pragma once

#include <QDialog>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "promote/ad_zones.h"
#include "promote/pid.h"
#include "promote/promotion_client.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace corvane::qt {

class AdZoneDialog : public QDialog {
  Q_OBJECT

 public:
  // `client` must outlive the dialog; `current` is preselected when listed.
  AdZoneDialog(promote::PromotionClient& client, std::optional<promote::Pid> current,
               QWidget* parent = nullptr);
  ~AdZoneDialog() override;

  std::optional<promote::Pid> Chosen() const;
  // Whether a request is under way (listing or creating).
  bool Busy() const { return worker_.joinable() && !finished_; }

 protected:
  // Enter in the name box creates the ad zone rather than closing the dialog.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Runs `request` off the UI thread, then `done` with its result on the UI thread.
  void Ask(std::function<promote::AdZoneResult()> request,
           std::function<void(const promote::AdZoneResult&)> done);
  void List();
  void Create();
  void Show(const promote::AdZoneResult& result);
  void ShowPid();

  promote::PromotionClient& client_;
  std::optional<promote::Pid> wanted_;
  std::vector<promote::PromotionSite> sites_;
  std::vector<promote::Pid> pids_;  // one per list item
  QListWidget* list_ = nullptr;
  QLabel* pid_ = nullptr;
  QLabel* message_ = nullptr;
  QLineEdit* newName_ = nullptr;
  QPushButton* create_ = nullptr;
  QPushButton* ok_ = nullptr;
  std::thread worker_;
  std::atomic<bool> finished_{true};
};

}  // namespace corvane::qt
