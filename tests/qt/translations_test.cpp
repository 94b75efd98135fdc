// Qt's own dialogs speak the program's language: the save dialog of 导出网址, as the window opens
// it, shows Chinese labels and buttons, not Qt's English ones.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "qt/save_dialog.h"
#include "qt/translations.h"
#include "state/main_form.h"

namespace corvane::testing {
namespace {

TEST(QtTranslationsTest, TheSaveDialogSpeaksChinese) {
  ASSERT_TRUE(qt::InstallQtTranslations()) << "Qt's Chinese translation files are missing";
  EXPECT_TRUE(qt::InstallQtTranslations());  // a second call keeps the one installed

  state::MainForm form;
  qt::BindSaveDialog(form.通用对话框1, nullptr);
  QStringList buttons, labels;
  QTimer::singleShot(0, [&] {
    (void)QTest::qWaitFor(
        [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; },
        10000);
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
      if (!button->text().isEmpty()) buttons << button->text();
    }
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
      if (!label->text().isEmpty()) labels << label->text();
    }
    dialog->reject();
  });
  EXPECT_FALSE(form.通用对话框1.ShowSave());
  ASSERT_FALSE(buttons.isEmpty());
  EXPECT_TRUE(buttons.contains(QString::fromUtf8("保存(&S)"))) << buttons.join(", ").toStdString();
  EXPECT_TRUE(buttons.contains(QString::fromUtf8("取消"))) << buttons.join(", ").toStdString();
  for (const char* english : {"Look in:", "File &name:", "Files of type:"}) {
    EXPECT_FALSE(labels.contains(QString::fromLatin1(english))) << english;
  }
}

}  // namespace
}  // namespace corvane::testing
