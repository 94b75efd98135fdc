// The result list as a Qt table model over ui::ReportList.
//
// The model answers from the extent it has announced, not from the list's current one: the
// worker appends rows at any time, and Qt's views must only hear of rows through
// beginInsertRows/endInsertRows. A refresh (notify-then-pull, on the UI thread) compares the
// list's extent with the announced one: a new generation resets the model, growth is announced
// as one insertion, however many pages arrived since the last refresh. Cells are read from the
// list itself (CP936 to UTF-8 here), through the announced generation; headings and alignments
// from the list's columns.
#pragma once

#include <QAbstractTableModel>
#include <atomic>

#include "qt/refresh_poster.h"
#include "ui/report_list.h"

namespace corvane::qt {

class ResultListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // Rows arrive at most this often (about a screen refresh or two): a fast run's pages are
  // announced and painted a few at a time.
  static constexpr int kMinRefreshIntervalMs = 50;

  // `list` must outlive the model.
  explicit ResultListModel(ui::ReportList& list, QObject* parent = nullptr);
  ~ResultListModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  ui::ReportListExtent AnnouncedExtent() const { return announced_; }
  // Refreshes run so far (each one a pull of the list after one or more changes).
  int RefreshCount() const { return refreshCount_; }
  // Pulls the list now; on the UI thread.
  void Refresh();

 Q_SIGNALS:
  // The list asked for a row to be brought into sight; emitted after the row is announced.
  void scrollRequested(int row);

 private:
  // A column's alignment (cells and heading), vertically centred.
  QVariant AlignmentOf(int column) const;

  ui::ReportList& list_;
  ui::ReportListExtent announced_;
  int refreshCount_ = 0;
  // Written by the observer callback on any thread, read by the refresh.
  std::atomic<bool> cellsChanged_{false};
  std::atomic<int> scrollRow_{-1};
  RefreshPoster poster_;
  ui::Subscription subscription_;  // ends before the poster goes
};

}  // namespace corvane::qt
