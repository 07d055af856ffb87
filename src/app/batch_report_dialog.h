#pragma once
// The details of a batch: its summary, the files that failed with why, the files saved with
// characters replaced by "?", and the choice to upload the failed files again. Accepted means
// upload them again.
#include <QDialog>

#include "generation/batch_report.h"

class QPushButton;
class QTableView;

namespace seo {

class BatchReportDialog final : public QDialog {
public:
    explicit BatchReportDialog(const BatchReport& report, QWidget* parent = nullptr);

    // The lists; null where the report has no such files.
    QTableView* FailedList() const { return failedList_; }
    QTableView* ReplacedList() const { return replacedList_; }
    QPushButton* RetryButton() const { return retryButton_; }
    QPushButton* CloseButton() const { return closeButton_; }

private:
    QTableView* failedList_ = nullptr;
    QTableView* replacedList_ = nullptr;
    QPushButton* retryButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};

}  // namespace seo
