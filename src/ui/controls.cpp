/*
 * Implements the control models. Each setter changes state under the model's mutex and returns
 * early when the value is unchanged. It notifies observers only after the lock is released, so a
 * callback may read the model back. Radio buttons share one RadioGroup; each button listens to the
 * group and re-notifies its own observers when it gains or loses the check.
 */
#include "ui/controls.h"

namespace corvane::ui {

bool Control::IsEnabled() const {
  std::lock_guard lock(mutex_);
  return enabled_;
}

void Control::SetEnabled(bool enabled) {
  {
    std::lock_guard lock(mutex_);
    // Setting the current value again sends no notification.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
  }
  NotifyChanged();
}

std::string EditBox::Text() const {
  std::lock_guard lock(mutex_);
  return text_;
}

void EditBox::SetText(std::string text) {
  {
    std::lock_guard lock(mutex_);
    if (text_ == text) return;
    text_ = std::move(text);
  }
  NotifyChanged();
}

void PushButton::SetClickHandler(std::function<void()> handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

bool PushButton::Click() {
  std::function<void()> handler;
  {
    std::lock_guard lock(mutex_);
    if (!IsEnabledLocked() || !handler_) return false;
    // The handler is copied under the lock and called after it is released, so a handler may call
    // back into this button or replace its handler without deadlocking.
    handler = handler_;
  }
  handler();
  return true;
}

int RadioGroup::CheckedIndex() const {
  std::lock_guard lock(mutex_);
  return checked_;
}

void RadioGroup::SetCheckedIndex(int index) {
  int previous;
  {
    std::lock_guard lock(mutex_);
    if (checked_ == index) return;
    previous = checked_;
    checked_ = index;
  }
  // Observers get both indices: checking 2 while 0 was checked sends {0, 2}, so the buttons at 0
  // and 2 each learn of it.
  changed_.Notify({previous, index});
}

RadioButton::RadioButton(std::string name, std::string caption, std::shared_ptr<RadioGroup> group,
                         int indexInGroup)
    : Control(std::move(name)),
      caption_(std::move(caption)),
      group_(std::move(group)),
      index_(indexInGroup) {
  groupSubscription_ = group_->Changed().Subscribe([this](const RadioGroupChange& change) {
    // Only the button losing or gaining the check passes the group's change on to its own
    // observers.
    if (change.previous == index_ || change.current == index_) NotifyChanged();
  });
}

void RadioButton::SetChecked(bool checked) {
  if (checked) {
    group_->SetCheckedIndex(index_);
  } else if (IsChecked()) {
    group_->SetCheckedIndex(-1);
  }
}

int DropDownList::SelectedIndex() const {
  std::lock_guard lock(mutex_);
  return selected_;
}

void DropDownList::SetSelectedIndex(int index) {
  // With three items, 3 or -2 becomes -1, which clears the selection.
  if (index < 0 || index >= static_cast<int>(items_.size())) index = -1;
  {
    std::lock_guard lock(mutex_);
    if (selected_ == index) return;
    selected_ = index;
  }
  NotifyChanged();
}

std::string StatusBar::PartText(int part) const {
  std::lock_guard lock(mutex_);
  return part >= 0 && part < PartCount() ? parts_[part] : std::string();
}

void StatusBar::SetStatusText(int part, std::string text) {
  if (part < 0 || part >= PartCount()) return;
  {
    std::lock_guard lock(mutex_);
    parts_[part] = std::move(text);
  }
  partChanged_.Notify(part);
}

}  // namespace corvane::ui
