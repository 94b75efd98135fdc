/*
 * Binds Qt widgets to the program's control models in both directions. A widget's user signal
 * writes into the model, and each model change posts a refresh that copies the model back into the
 * widget, its enabled state included. Refreshes write only when the widget differs, which keeps
 * programmatic updates from echoing back as user edits. Text is converted between QString and
 * CP936 at this boundary.
 */
#include "qt/control_bindings.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "qt/qt_text.h"

namespace corvane::qt {

ModelBinding::ModelBinding(QObject* owner, std::function<void()> refresh, int minIntervalMs)
    : QObject(owner),
      poster_(
          this,
          [this, refresh = std::move(refresh)] {
            // Counts every refresh that runs through the poster, before the caller's refresh
            // itself.
            ++refreshCount_;
            refresh();
          },
          minIntervalMs) {}

namespace {

constexpr int kStatusBarRefreshMs = 25;

// Binds the widget's enabled state and `refresh` to the control's changes, and shows the
// model now.
ModelBinding* Bind(QWidget* widget, ui::Control& model, std::function<void()> refresh,
                   int minIntervalMs = 0) {
  auto* binding = new ModelBinding(
      widget,
      [widget, &model, refresh = std::move(refresh)] {
        // The enabled state is copied on every refresh, before the control-specific part.
        widget->setEnabled(model.IsEnabled());
        if (refresh) refresh();
      },
      minIntervalMs);
  binding->Keep(
      model.Changed().Subscribe([binding](const ui::ControlChanged&) { binding->Post(); }));
  // The widget shows the model at once rather than waiting for the model's first change.
  binding->RefreshNow();
  return binding;
}

}  // namespace

ModelBinding* BindEditBox(QLineEdit* edit, ui::EditBox& model) {
  // textEdited fires only on user edits, not on the setText in the refresh below, so the model is
  // never rewritten with its own value.
  QObject::connect(edit, &QLineEdit::textEdited,
                   [&model](const QString& text) { model.SetText(ToCp936(text)); });
  return Bind(edit, model, [edit, &model] {
    const QString text = FromCp936(model.Text());
    if (edit->text() != text) edit->setText(text);
  });
}

ModelBinding* BindEditBox(QPlainTextEdit* edit, ui::EditBox& model) {
  // textChanged also fires when the refresh sets the text; that change is not the user's.
  auto refreshing = std::make_shared<bool>(false);
  QObject::connect(edit, &QPlainTextEdit::textChanged, [edit, &model, refreshing] {
    if (!*refreshing) model.SetText(MultiLineToCp936(edit->toPlainText()));
  });
  return Bind(edit, model, [edit, &model, refreshing] {
    const QString text = MultiLineFromCp936(model.Text());
    // Equal text returns early, so text the user is typing is not reset by the model's copy of it.
    if (edit->toPlainText() == text) return;
    *refreshing = true;
    edit->setPlainText(text);
    *refreshing = false;
  });
}

ModelBinding* BindPushButton(QPushButton* button, ui::PushButton& model) {
  QObject::connect(button, &QPushButton::clicked, [&model] { model.Click(); });
  return Bind(button, model, nullptr);
}

ModelBinding* BindRadioButton(QRadioButton* button, ui::RadioButton& model) {
  QObject::connect(button, &QRadioButton::clicked, [button, &model] {
    // Only a check is forwarded; clicking an already checked exclusive button leaves it checked,
    // so the model hears nothing else.
    if (button->isChecked()) model.SetChecked(true);
  });
  return Bind(button, model, [button, &model] {
    const bool checked = model.IsChecked();
    if (button->isChecked() == checked) return;
    // An exclusive radio button cannot be cleared directly; the model may leave none checked.
    const bool exclusive = button->autoExclusive();
    button->setAutoExclusive(false);
    button->setChecked(checked);
    button->setAutoExclusive(exclusive);
  });
}

ModelBinding* BindDropDownList(QComboBox* box, ui::DropDownList& model) {
  box->clear();
  for (const auto& item : model.Items()) box->addItem(FromCp936(item));
  // activated fires only on a user choice, so setCurrentIndex in the refresh does not echo back
  // into the model.
  QObject::connect(box, &QComboBox::activated,
                   [&model](int index) { model.SetSelectedIndex(index); });
  return Bind(box, model, [box, &model] {
    const int index = model.SelectedIndex();
    if (box->currentIndex() != index) box->setCurrentIndex(index);
  });
}

ModelBinding* BindStaticControl(QWidget* widget, ui::Control& model) {
  return Bind(widget, model, nullptr);
}

ModelBinding* BindStatusBar(QWidget* bar, const std::vector<QLabel*>& parts, ui::StatusBar& model) {
  // A run rewrites the count after every page; the bar shows the latest text a few dozen
  // times a second instead of repainting for every page.
  auto* binding = Bind(
      bar, model,
      [parts, &model] {
        // Each label shows the model's part of the same index; a part is written only when its
        // text changed.
        for (int part = 0; part < static_cast<int>(parts.size()); ++part) {
          const QString text = FromCp936(model.PartText(part));
          if (parts[part]->text() != text) parts[part]->setText(text);
        }
      },
      kStatusBarRefreshMs);
  // Part texts change through PartChanged rather than Changed, so they need their own
  // subscription; both post to the same refresh, limited by the 25 ms interval above.
  binding->Keep(model.PartChanged().Subscribe([binding](int) { binding->Post(); }));
  return binding;
}

}  // namespace corvane::qt
