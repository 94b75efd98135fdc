// Views bound to the control models. Each Bind call reads the model into the widget at once,
// writes the user's input back into the model, and follows the model's later changes by
// notify-then-pull (refresh_poster.h). The binding lives as long as the widget; the model must
// outlive the widget.
#pragma once

#include <QObject>
#include <functional>
#include <vector>

#include "qt/refresh_poster.h"
#include "ui/controls.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace corvane::qt {

// The tie between one widget and the models it shows: a child of the widget, so it goes with
// it. Its subscriptions end before its poster, so no callback can post to a poster that is gone.
class ModelBinding : public QObject {
 public:
  // With `minIntervalMs`, refreshes are at least that far apart (see RefreshPoster).
  ModelBinding(QObject* owner, std::function<void()> refresh, int minIntervalMs = 0);
  void Keep(ui::Subscription subscription) { subscriptions_.push_back(std::move(subscription)); }
  void Post() { poster_.Post(); }
  void RefreshNow() { poster_.RefreshNow(); }
  // Refreshes queued so far (for the tests and the benchmark: notify-then-pull must coalesce).
  int RefreshCount() const { return refreshCount_; }

 private:
  RefreshPoster poster_;
  std::vector<ui::Subscription> subscriptions_;
  int refreshCount_ = 0;
};

// Boxes take the user's edits only, never an echo of a text that is already equal.
ModelBinding* BindEditBox(QLineEdit* edit, ui::EditBox& model);
ModelBinding* BindEditBox(QPlainTextEdit* edit, ui::EditBox& model);
// A click runs the model's click handler; the model's enabled state reaches the widget.
ModelBinding* BindPushButton(QPushButton* button, ui::PushButton& model);
ModelBinding* BindRadioButton(QRadioButton* button, ui::RadioButton& model);
// Fills the widget with the model's items.
ModelBinding* BindDropDownList(QComboBox* box, ui::DropDownList& model);
// Static controls: only their enabled state follows the model.
ModelBinding* BindStaticControl(QWidget* widget, ui::Control& model);
// One label per status bar part.
ModelBinding* BindStatusBar(QWidget* bar, const std::vector<QLabel*>& parts, ui::StatusBar& model);

}  // namespace corvane::qt
