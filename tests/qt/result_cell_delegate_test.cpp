// The result list's cells look as the style draws them: short and elided texts, alignment and
// the selected row's colours, pixel for pixel. (A long text with line-break opportunities, such
// as a link, is elided character by character where the style would cut it at the last break:
// the cell then shows more of the link.)
#include <gtest/gtest.h>

#include <QImage>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include "qt/result_cell_delegate.h"
#include "qt/window_frame.h"
#include "window_fixture.h"

namespace corvane::testing {
namespace {

QImage Render(QAbstractItemDelegate* delegate) {
  QStandardItemModel model(3, 3);
  const char* texts[3][3] = {
      {"1", "夏季连衣裙大码官方直营 送运费险 包邮", "item-12345678901234567890"},
      {"22", "短", ""},
      {"333", "爆款T恤女 满99减20 第2件半价 官方正品", "88.5"}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) model.setItem(r, c, new QStandardItem(Q(texts[r][c])));
  }
  model.item(2, 2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QTableView view;
  view.setFont(qt::ProgramFont(14));
  view.setModel(&model);
  view.setItemDelegate(delegate);
  view.setColumnWidth(1, 150);
  view.setColumnWidth(2, 120);
  view.resize(420, 120);
  view.selectRow(0);
  return view.grab().toImage();
}

TEST(ResultCellDelegateTest, DrawsCellsAsTheStyleDoes) {
  const QImage ours = Render(new qt::ResultCellDelegate);
  const QImage styles = Render(new QStyledItemDelegate);
  ASSERT_EQ(ours.size(), styles.size());
  int differing = 0;
  for (int y = 0; y < ours.height(); ++y) {
    for (int x = 0; x < ours.width(); ++x) differing += ours.pixel(x, y) != styles.pixel(x, y);
  }
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace corvane::testing
