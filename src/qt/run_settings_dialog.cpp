/*
 * Builds a modal dialog of four spin boxes seeded from a RunSettings, and Settings merges the
 * edited values back into a copy of that RunSettings. The request interval and retry count are
 * copied back as shown. The retry wait (seconds, one decimal) and stall limit (whole seconds) are
 * written back only when the user changed them, so millisecond values the boxes cannot show
 * survive an unedited Ok.
 */
#include "qt/run_settings_dialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "qt/window_frame.h"

namespace corvane::qt {

namespace {

using std::chrono::milliseconds;

// The value is clamped into the range before it is set, e.g. an interval of 700000 ms starts the
// box at 600000.
QSpinBox* WholeNumberBox(QWidget* parent, const char* name, int low, int high, int value) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(QString::fromUtf8(name));
  box->setRange(low, high);
  box->setValue(std::clamp(value, low, high));
  return box;
}

// Narrows a long long count to int without overflow: negatives become 0 and anything above 2^30
// becomes 2^30, before the box's own range clamps further.
int Clamped(long long value) {
  return static_cast<int>(std::clamp<long long>(value, 0, 1 << 30));
}

}  // namespace

RunSettingsDialog::RunSettingsDialog(const state::RunSettings& settings, QWidget* parent)
    : QDialog(parent), given_(settings) {
  setObjectName(QStringLiteral("采集设置"));
  setWindowTitle(QStringLiteral("采集设置"));
  setFont(ProgramFont(12));
  setModal(true);

  interval_ =
      WholeNumberBox(this, "请求间隔", 0, 600000, Clamped(settings.requestInterval.count()));
  interval_->setSuffix(QStringLiteral(" 毫秒"));
  interval_->setSingleStep(100);
  retries_ = WholeNumberBox(this, "重试次数", 0, 20, settings.retries);
  retries_->setSuffix(QStringLiteral(" 次"));
  retryWait_ = new QDoubleSpinBox(this);
  retryWait_->setObjectName(QStringLiteral("重试等待"));
  retryWait_->setDecimals(1);
  retryWait_->setRange(0, 60);
  retryWait_->setSingleStep(0.5);
  retryWait_->setSuffix(QStringLiteral(" 秒"));
  retryWait_->setValue(static_cast<double>(settings.retryWait.count()) / 1000);
  // Milliseconds rounded up to whole seconds: 1500 ms shows as 2 s, 1000 ms as 1 s, and 0 ms as
  // the box's minimum of 1.
  stallLimit_ = WholeNumberBox(this, "无响应上限", 1, 3600,
                               Clamped((settings.searchStallLimit.count() + 999) / 1000));
  stallLimit_->setSuffix(QStringLiteral(" 秒"));
  // Read back from the boxes after their ranges and rounding applied, so Settings compares with
  // what the user saw, not with the settings given.
  shownRetryWait_ = retryWait_->value();
  shownStallLimit_ = stallLimit_->value();

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("请求间隔（最少）："), interval_);
  form->addRow(QStringLiteral("失败重试次数："), retries_);
  form->addRow(QStringLiteral("首次重试等待："), retryWait_);
  form->addRow(QStringLiteral("无响应放弃时间："), stallLimit_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setObjectName(QStringLiteral("按钮组"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  // The dialog takes its layout's size and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

state::RunSettings RunSettingsDialog::Settings() const {
  state::RunSettings settings = given_;
  settings.requestInterval = milliseconds(interval_->value());
  settings.retries = retries_->value();
  // The boxes show tenths of seconds and whole seconds: a value the user left alone keeps
  // the precision it came with.
  if (retryWait_->value() != shownRetryWait_) {
    // llround avoids truncating a double such as 2.4999 s to 2499 ms.
    settings.retryWait = milliseconds(std::llround(retryWait_->value() * 1000));
  }
  if (stallLimit_->value() != shownStallLimit_) {
    // Whole seconds, so a limit left at 1500 ms but edited to 2 becomes 2000 ms.
    settings.searchStallLimit = milliseconds(static_cast<long long>(stallLimit_->value()) * 1000);
  }
  return settings;
}

}  // namespace corvane::qt
