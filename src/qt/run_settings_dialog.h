// 采集设置…: a small modal dialog for the settings the next run starts with: the least
// interval between two requests, how often and after what wait a failed page is asked again,
// and how long an answer may bring no byte. The program keeps them for its life (the caller
// hands them to SharedState::SetRunSettings); nothing is written to disk.
#pragma once

#include <QDialog>

#include "state/run_settings.h"

class QDoubleSpinBox;
class QSpinBox;

namespace corvane::qt {

class RunSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  RunSettingsDialog(const state::RunSettings& settings, QWidget* parent = nullptr);

  // The settings given, with the dialog's values in place of theirs.
  state::RunSettings Settings() const;

 private:
  state::RunSettings given_;
  QSpinBox* interval_ = nullptr;
  QSpinBox* retries_ = nullptr;
  QDoubleSpinBox* retryWait_ = nullptr;
  QSpinBox* stallLimit_ = nullptr;
  double shownRetryWait_ = 0;
  int shownStallLimit_ = 0;
};

}  // namespace corvane::qt
